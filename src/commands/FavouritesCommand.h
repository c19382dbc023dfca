#pragma once

namespace lumora::host {

// `lumora favourites export FILE [--set Phone|Tablet]` and `lumora favourites import FILE`, with
// the app's own flags after them (--server, --data-dir, ...). Export writes the set's favourites
// as a favourites document; import merges a document into the favourites of its set, leaving out
// identifiers the server's catalog does not hold. Returns the exit status: 0 done, 1 failed
// (nothing changed), 2 bad arguments.
int run_favourites_command(int argc, char** argv);

}
