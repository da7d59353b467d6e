/* Reads every cell value of every worksheet of a workbook with libfreexl (Debian's C reader),
   the values only, no texts; prints the cell count. The reader benchmark times it whole-process. */
#include <freexl.h>
#include <stdio.h>

int main(int argc, char** argv)
{
    const void* handle = NULL;
    unsigned int sheets = 0;
    unsigned long long cells = 0, nonNull = 0;
    if (argc != 2 || freexl_open(argv[1], &handle) != FREEXL_OK
        || freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets) != FREEXL_OK) {
        fprintf(stderr, "cannot read %s\n", argc == 2 ? argv[1] : "(no file)");
        return 1;
    }
    for (unsigned int s = 0; s < sheets; ++s) {
        unsigned int rows = 0;
        unsigned short columns = 0;
        if (freexl_select_active_worksheet(handle, (unsigned short)s) != FREEXL_OK
            || freexl_worksheet_dimensions(handle, &rows, &columns) != FREEXL_OK)
            return 1;
        for (unsigned int r = 0; r < rows; ++r)
            for (unsigned short c = 0; c < columns; ++c) {
                FreeXL_CellValue value;
                if (freexl_get_cell_value(handle, r, c, &value) != FREEXL_OK)
                    return 1;
                ++cells;
                nonNull += value.type != FREEXL_CELL_NULL;
            }
    }
    freexl_close(handle);
    printf("%llu %llu\n", cells, nonNull);
    return 0;
}
