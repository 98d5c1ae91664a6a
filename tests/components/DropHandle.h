#pragma once
// A drop handle as the shell makes it: a DROPFILES block in global memory, ANSI paths after it,
// each terminated, the list ended by an empty one.
#include <windows.h>

#include <string>
#include <vector>

namespace testing_support {

HDROP MakeDropHandle(const std::vector<std::string>& Paths, POINT ClientPoint);
// DragFinish frees the block; a freed handle has no size any more.
bool DropHandleReleased(HDROP Drop);

}  // namespace testing_support
