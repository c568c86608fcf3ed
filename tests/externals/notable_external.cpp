// A library without getXtable: named among a stack's externals, it is passed over.
extern "C" __attribute__((visibility("default"))) int notATable()
{
    return 1;
}
