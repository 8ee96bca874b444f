#pragma once

#include <cstddef>

namespace tarvique {

// Filling hundreds of megabytes of new memory page by page costs a fault every 4 KiB,
// which on virtual machines can take longer than writing the text. Asks the system to
// back the whole 2 MiB pages inside the range with huge pages, where it lends them.
void adviseHugePages(void *memory, std::size_t bytes);

} // namespace tarvique
