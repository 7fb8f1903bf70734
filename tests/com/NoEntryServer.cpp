// A module that is a library but no server: it exports none of a server's entry points.
extern "C" int NoEntryServerAnswer() {
    return 7;
}
