"""What a tool recovered of the files that were packed: byte-exact, with extra bytes, missed, junk.

Files and outputs are compared as multisets of contents: a tool numbers or names what it writes
its own way, and a file packed twice must come out twice.
"""
import collections
import hashlib


def digest(data):
    return hashlib.sha256(data).hexdigest()


class TRecovery:
    def __init__(self):
        self.exact = []      # packed files (their labels) that an output equals
        self.extra = []      # packed files that an output starts with and goes on past
        self.missed = []     # packed files that no output is, nor starts with
        self.junk = []       # outputs (their labels) that are none of the above


def recover(packed, outputs):
    """packed: (label, bytes) of the files that went in; outputs: (label, bytes) of what came out.

    Each packed file is matched at most once: first by equal outputs, then by outputs that start
    with it (the longest packed file first, so that a short file is not taken for a long one's
    head)."""
    result = TRecovery()
    left = collections.defaultdict(list)  # digest -> labels of packed files not matched yet
    for label, data in packed:
        left[digest(data)].append((label, data))
    rest = []
    for label, data in outputs:
        key = digest(data)
        if left.get(key):
            result.exact.append(left[key].pop()[0])
        else:
            rest.append((label, data))
    # Heads to look for, by length: only the lengths of files still unmatched.
    by_length = collections.defaultdict(dict)
    for key, files in left.items():
        if files:
            by_length[len(files[0][1])][key] = files
    lengths = sorted(by_length, reverse=True)
    for label, data in rest:
        found = False
        for n in lengths:
            if n >= len(data):
                continue
            files = by_length[n].get(digest(data[:n]))
            if files:
                result.extra.append(files.pop()[0])
                found = True
                break
        if not found:
            result.junk.append(label)
    for files in left.values():
        result.missed += [label for label, _ in files]
    return result
