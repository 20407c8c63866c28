#pragma once
// How the device library waits for the lock's replies: QXData.ini [timing]
// paced in the program folder. 1 (the default): each reply is read as soon
// as it is complete, the command's wait being only the limit; 0: each
// command sleeps its whole wait and reads once, for a lock that needs it.
// The library reads the setting each time it opens the link.

namespace orvo {

bool ReadPacedReplies();
void WritePacedReplies(bool paced);

}  // namespace orvo
