// A module whose string table claims five strings and holds one: a reader that trusted the
// count would read past the table.
extern "C" __attribute__((visibility("default"))) const unsigned char kovStringTable[] = {
    'K', 'O', 'V', 'S', 'T', 'R', 'T', '1', 5, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 'h', 'i', 0};
