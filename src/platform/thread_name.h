#pragma once

namespace wf {

// Called first on each of the program's own worker threads: names it for the tools that list
// threads and their scheduling (at most 15 characters are kept), so that a trace tells the disk
// thread, the inflater and the decoders from the toolkit's and the GL driver's threads.
void nameThisThread(const char* name);

}  // namespace wf
