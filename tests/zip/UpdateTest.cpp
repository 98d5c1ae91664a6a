// Adds within an update write the directory once, at the end; the archive must come out exactly
// as the same adds make it one by one, and anything that needs the directory meanwhile gets it.
#include <gtest/gtest.h>

#include <string>

#include "TestStreams.h"
#include "rtl/DateTime.h"
#include "rtl/StringList.h"
#include "zip/LumZip.h"

using namespace zip;
using namespace testing_support;

namespace {

void AddPieces(TLumZip& Zip, int From, int Count) {
  for (int i = From; i < From + Count; ++i) {
    rtl::TMemoryStream piece;
    Fill(piece, "piece " + std::to_string(i) + std::string(static_cast<size_t>(i % 7) * 100, 'x'));
    Zip.AddFolder("Base\\Kind\\", ".", "", true);
    Zip.AddStream("Base\\Kind\\File " + std::to_string(i) + ".bin", piece);
  }
}

// An archive with a comment, built by Build(Zip) on an empty one; returns its bytes.
template <typename F>
std::string Made(F Build) {
  rtl::TMemoryStream archive;
  TLumZip::CreateZip(archive);
  TLumZip zip;
  zip.Open(archive);
  rtl::TStringList comment;
  comment.Add("kept behind the directory");
  zip.SetComment(comment);
  Build(zip);
  zip.Close();
  return Contents(archive);
}

// Entries carry the time they were added, in two-second steps: archives made to be compared are
// made again when the clock stepped on while they were made (a slow build steps it often).
template <typename F>
void WithinOneTick(F MakeAndCompare) {
  for (int attempt = 0;; ++attempt) {
    const std::uint32_t before = rtl::DateTimeToDosDateTime(rtl::Now());
    const bool same = MakeAndCompare(false);
    if (same || attempt == 4 || rtl::DateTimeToDosDateTime(rtl::Now()) == before) {
      if (!same) MakeAndCompare(true);
      return;
    }
  }
}

}  // namespace

TEST(Update, TheArchiveComesOutAsTheSameAddsMakeItOneByOne) {
  WithinOneTick([](bool Report) {
    const std::string plain = Made([](TLumZip& Z) { AddPieces(Z, 0, 40); });
    const std::string updated = Made([](TLumZip& Z) {
      Z.BeginUpdate();
      AddPieces(Z, 0, 40);
      Z.EndUpdate();
    });
    // Close ends what an update left open.
    const std::string closed = Made([](TLumZip& Z) {
      Z.BeginUpdate();
      AddPieces(Z, 0, 40);
    });
    if (Report) {
      EXPECT_EQ(updated, plain);
      EXPECT_EQ(closed, plain);
    }
    return updated == plain && closed == plain;
  });
}

TEST(Update, WhatNeedsTheDirectoryMeanwhileFindsItWritten) {
  WithinOneTick([](bool Report) {
    const std::string plain = Made([](TLumZip& Z) {
      AddPieces(Z, 0, 10);
      Z.Entries().RemoveEntry(3);
      AddPieces(Z, 10, 5);
    });
    const std::string updated = Made([](TLumZip& Z) {
      Z.BeginUpdate();
      AddPieces(Z, 0, 10);
      EXPECT_EQ(Z.Comment()[0], "kept behind the directory");
      Z.Entries().RemoveEntry(3);
      AddPieces(Z, 10, 5);
      Z.EndUpdate();
    });
    if (Report) {
      EXPECT_EQ(updated, plain);
    }
    return updated == plain;
  });
}
