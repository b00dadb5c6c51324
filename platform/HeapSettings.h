#pragma once

// Freed memory stays with the process for the next use instead of going back to the
// system: the program reads large actual-value files and run lists again and again, and
// memory handed back must be faulted in page by page at the next read, which on a
// virtualised machine costs more than the reading itself.  The process keeps its largest
// heap in exchange.  Called first thing in main, before anything is allocated in bulk.
void keepFreedMemoryInProcess();
