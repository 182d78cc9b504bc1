#pragma once

// download_<MB>mb: the update window's download of a package over the loopback (HEAD, then GET
// through a temporary file, with its gauge and status), against a bare QNetworkAccessManager
// GET of the same file written to a file. False when the file did not arrive whole.
bool benchDownload(int megabytes);
