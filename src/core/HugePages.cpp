#include "core/HugePages.h"

#include <cstdint>

#include <sys/mman.h>

namespace tarvique {

void adviseHugePages(void *memory, std::size_t bytes)
{
#ifdef MADV_HUGEPAGE
    // The whole huge pages inside the block: from the first boundary on, as many as fit.
    constexpr std::size_t kHugePage = std::size_t(2) << 20;
    const std::size_t lead = (kHugePage - reinterpret_cast<std::uintptr_t>(memory) % kHugePage) % kHugePage;
    if (bytes <= lead)
        return;
    const std::size_t length = (bytes - lead) / kHugePage * kHugePage;
    if (length > 0)
        madvise(static_cast<char *>(memory) + lead, length, MADV_HUGEPAGE);
#else
    (void)memory;
    (void)bytes;
#endif
}

} // namespace tarvique
