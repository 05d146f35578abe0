#pragma once
// Hands the memory the allocator holds free back to the system. A start parses the screen files
// into trees, builds the scene from them and drops them: without this the allocator keeps those
// pages for the rest of the run, and the network work that follows cannot use them (it
// allocates on a thread of its own).

namespace platform {

void return_free_memory();

// One heap for every thread: the network thread's allocations (libcurl's, the TLS library's)
// would otherwise go to an arena of its own, where the memory the main thread frees cannot
// serve them, and each arena keeps its own free pages. To be called before a second thread
// allocates.
void share_one_heap();

}  // namespace platform
