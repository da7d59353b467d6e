#pragma once

struct sqlite3;

// The SQLite connection under democnn, for the data module's own files. Throws TDbError when the
// connection is not open.
sqlite3* DemocnnHandle();
