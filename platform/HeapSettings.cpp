#include "platform/HeapSettings.h"

#include <malloc.h>

void keepFreedMemoryInProcess()
{
    // Large blocks come from the heap rather than from maps of their own, which every free
    // would hand back, and the heap's free top is never trimmed.
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, -1);
}
