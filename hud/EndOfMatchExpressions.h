#pragma once
// The end-of-match expression table: a picture (its "%s" takes the group's colour name) and
// a caption for each outcome. Kinds 1-4 have their row; kinds 5 and 6 pick one row of the
// category at random on the drawing generator (never the simulation's).
#include <string>
#include <vector>

struct ExpressionEntry {
    int category = -1; // -1: picked only by its fixed outcome
    std::string picture;
    std::string caption; // translated when the table is built
};

constexpr const char* kExpressionFolder = "Graphics\\Menu\\Eom\\Expressions\\";

// The thirteen rows, in table order.
const std::vector<ExpressionEntry>& ExpressionTable();
// The row's index for the outcome kind and category: 1 -> 2, 2 -> 1, 3 -> 3, 4 -> 0; 5 and 6
// one of the category's rows, each equally likely (row 0 when the category has none); any
// other kind row 0.
int PickExpressionIndex(int kind, int category);
// The group's colour name ("blue" ...); the first group's for a number outside 0 .. 7.
std::string GroupColourName(int group);
// The picture's path for a row and a group colour name (the name is text, never a format).
std::string ExpressionPicturePath(const ExpressionEntry& row, const std::string& colourName);
