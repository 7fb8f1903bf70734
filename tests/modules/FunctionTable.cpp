// A module whose export of the string table's name is a function, not a table.
extern "C" int kovStringTable() {
    return 0;
}
