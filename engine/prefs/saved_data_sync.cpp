#include "engine/prefs/saved_data_sync.h"

namespace engine {

// SQLite's commit has synced the file already.
void persistSavedData() {}

}  // namespace engine
