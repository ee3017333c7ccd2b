// Keeps what the data folder holds beyond the process once a write is
// committed. On the desktop the file system does that and this does nothing;
// in the browser the data folder lives in the page's memory, mounted over
// IndexedDB, and each call copies it there.
#pragma once

namespace engine {

void persistSavedData();

}  // namespace engine
