/*
 * Turns a match outcome into an expression row, a picture path and a caption. PickExpressionIndex
 * gives an index into the table that ExpressionTable builds; that row and a name from
 * GroupColourName then go to ExpressionPicturePath.
 */
#include "hud/EndOfMatchExpressions.h"

#include "app/LanguageTexts.h"
#include "app/Random.h"
#include "world/Groups.h"

const std::vector<ExpressionEntry>& ExpressionTable()
{
    // Built by the first call and kept until the program ends, so the captions stay in the
    // language in use at that call.
    static const std::vector<ExpressionEntry> table = [] {
        const struct {
            int category;
            const char* picture;
            const char* caption;
        } rows[] = {
            {-1, "absolute_zero_%s.png", "Absolute zero!"}, {-1, "lose_%s.png", "You lost :("},
            {-1, "win_%s.png", "You won :)"},               {-1, "tie_%s.png", "Tie game"},
            {129, "almost_%s.png", "Almost!"},              {129, "keep_trying_%s.png", "Keep trying!"},
            {129, "nice_try_%s.png", "Nice try!"},          {129, "practice_%s.png", "Good practice!"},
            {1, "awesome_%s.png", "Awesome!"},              {1, "good_job_%s.png", "Well done!"},
            {1, "perfect_%s.png", "Perfect!"},              {1, "awesome_%s.png", "Excellent!"},
            {-1, "keep_trying_%s.png", "Maybe next time"},
        };
        std::vector<ExpressionEntry> built;
        for (const auto& row : rows)
            built.push_back(ExpressionEntry{row.category, row.picture, TranslateText(row.caption)});
        return built;
    }();
    return table;
}

int PickExpressionIndex(int kind, int category)
{
    switch (kind) {
    case 1:
        return 2;
    case 2:
        return 1;
    case 3:
        return 3;
    case 4:
        return 0;
    case 5:
    case 6: {
        const auto& table = ExpressionTable();
        std::vector<int> matching;
        // Category 129 matches rows 4 to 7 and category 1 rows 8 to 11; -1 is refused, so rows 0
        // to 3 and row 12 cannot come up here.
        for (size_t i = 0; i < table.size(); ++i)
            if (table[i].category == category && category != -1)
                matching.push_back(int(i));
        if (matching.empty())
            return 0;
        return matching[size_t(DrawRand()) % matching.size()];
    }
    default:
        return 0;
    }
}

std::string ExpressionPicturePath(const ExpressionEntry& row, const std::string& colourName)
{
    std::string name = row.picture;
    // With "blue", "win_%s.png" becomes "win_blue.png"; a name without "%s" is used as it stands.
    if (const size_t at = name.find("%s"); at != std::string::npos)
        name.replace(at, 2, colourName);
    return kExpressionFolder + name;
}

std::string GroupColourName(int group)
{
    return kGroupNames[group >= 0 && group < kGroupCount ? size_t(group) : 0];
}
