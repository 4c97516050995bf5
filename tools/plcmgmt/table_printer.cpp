/*
 * Prints aligned text columns and "label: value" lines, trimming trailing blanks from each line.
 * PrintTable sizes each column from its heading and every row's cell, then PrintLine pads every
 * cell but the last to that width plus two blanks.
 */
#include "table_printer.h"

#include <algorithm>

namespace plccli {

namespace {

void PrintLine(std::ostream& out, const TableRow& cells, const std::vector<size_t>& widths) {
    std::string line;
    for (size_t column = 0; column < cells.size(); ++column) {
        line += cells[column];
        if (column + 1 < cells.size())
            line += std::string(widths[column] - cells[column].size() + 2, ' ');
    }
    // On an all-blank line, find_last_not_of returns npos, npos + 1 wraps to 0, and the erase
    // empties the line.
    line.erase(line.find_last_not_of(' ') + 1);
    out << line << '\n';
}

}  // namespace

void PrintTable(std::ostream& out, const TableRow& headings, const std::vector<TableRow>& rows) {
    std::vector<size_t> widths(headings.size(), 0);
    for (size_t column = 0; column < headings.size(); ++column)
        widths[column] = headings[column].size();
    for (const TableRow& row : rows)
        for (size_t column = 0; column < row.size() && column < widths.size(); ++column)
            widths[column] = std::max(widths[column], row[column].size());
    // A table without headings (the help's command list) starts with its rows.
    const bool hasHeadings = std::any_of(headings.begin(), headings.end(), [](const std::string& h) { return !h.empty(); });
    if (hasHeadings)
        PrintLine(out, headings, widths);
    for (const TableRow& row : rows)
        PrintLine(out, row, widths);
}

void PrintFields(std::ostream& out, const std::vector<std::pair<std::string, std::string>>& fields) {
    size_t width = 0;
    for (const auto& field : fields)
        width = std::max(width, field.first.size() + 1);
    for (const auto& [label, value] : fields) {
        std::string line = label + ":" + std::string(width - label.size() - 1 + 2, ' ') + value;
        line.erase(line.find_last_not_of(' ') + 1);
        out << line << '\n';
    }
}

}  // namespace plccli
