#pragma once
// The movie library's own log lines (encoders, muxers, decoders): the command line keeps them
// back unless asked to be verbose; the desktop leaves the library's default.
void qmSetMediaLibraryLogging(bool verbose);
