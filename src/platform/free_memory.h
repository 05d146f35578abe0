#pragma once
// Hands the memory the allocator holds free back to the system. A start parses the screen files
// into trees, builds the scene from them and drops them: without this the allocator keeps those
// pages for the rest of the run, and the network work that follows cannot use them (it
// allocates on a thread of its own).

namespace platform {

void return_free_memory();

}  // namespace platform
