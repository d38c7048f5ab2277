#pragma once
// How many processors this process may run on. A process pinned to fewer than the machine has gains
// nothing from more threads than those: they would only take turns on them.

namespace engine {

// The processors this process may run on (its affinity where the system tells it), at least 1.
int UsableProcessors();

} // namespace engine
