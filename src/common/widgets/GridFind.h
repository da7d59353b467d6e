#pragma once
#include <QString>
#include <vector>

class TQueryModel;

// What the grids' find dialog looks for.
struct TGridFind
{
    QString text;
    int column = -1;          // a grid column, or -1 for every shown column
    bool wholeCell = false;   // the cell's whole text, else any part of it
    bool matchCase = false;
    bool down = true;         // towards the last row, else towards the first
};

// A cell of a grid by its shown row and its column; row -1 for none.
struct TGridCell
{
    int row = -1;
    int column = -1;
};

// The first cell in `columns` of the rows from..to (both included; a range running the other
// way than the search holds no row) whose shown text matches, rows taken in the direction of
// the search and in the order the grid shows them, the rows not handed to the view yet
// included. Tick boxes have no text and never match.
TGridCell FindGridCell(const TQueryModel& model, const std::vector<int>& columns, const TGridFind& find, int from,
                       int to);
