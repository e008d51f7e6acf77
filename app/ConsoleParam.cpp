/*
 * Keeps named, typed values and commands, and carries text to them from typed lines and parameter
 * files. Each object enters a shared name registry when built and leaves it when destroyed. A line
 * is split into name and argument, the object is found by name, and SetFromString or Execute
 * converts the text by type, asks the availability test, stores the value and then calls the
 * handler. Named ranges are applied on the parameter file's path through TextInRange; the setters
 * themselves do not look at them. The registry's mutex guards the name map, not the values.
 */
#include "app/ConsoleParam.h"
#include "app/ParamFile.h"

#include "app/Log.h"
#include "app/StringUtil.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace {

// Compares byte by byte after ASCII lower-casing, and a name that is the start of another sorts
// before it. is_transparent lets the map be searched with a string_view without building a string.
struct NoCaseLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const
    {
        const size_t n = std::min(a.size(), b.size());
        for (size_t i = 0; i < n; ++i) {
            const char x = AsciiLower(a[i]);
            const char y = AsciiLower(b[i]);
            if (x != y)
                return x < y;
        }
        return a.size() < b.size();
    }
};

struct Registry {
    std::mutex mutex;
    // A multimap, so a second object with the same name does not push out the first.
    std::multimap<std::string, ConsoleParam*, NoCaseLess> byName;
};

// The values a variable may take; a variable not named here takes any (a float any
// finite number).
struct VariableRange {
    const char* name;
    double low;
    double high;
};
// Both bounds are inclusive: lag accepts 10 and 1000 and refuses 9.
constexpr VariableRange kVariableRanges[] = {
    {"serverPORT", 0, 65535},
    {"connectPORT", 0, 65535},
    {"soundlevel", 0, 255},
    {"musiclevel", 0, 255},
    {"lag", 10, 1000},
    {"maxconnections", 1, 256},
    {"edge_scroll_speed", 0, 1000},
    {"positive_scroll_scale", 0.01, 100},
    {"moviemode", 0, 3},
    {"loadthesky", 0, 1},
    {"showsky", 0, 1},
    {"showback", 0, 1},
    {"reverseWheel", 0, 1},
    {"touchscreen", 0, 1},
    {"center_on_select", 0, 1},
    {"use_belt", 0, 1},
    {"positive_scroll", 0, 1},
    {"auto_orient", 0, 1},
    {"enableparticles", 0, 1},
    {"soundenable", 0, 1},
    {"musicenable", 0, 1},
    {"fullscreen", 0, 1},
    {"showfps", 0, 1},
    {"publicServer", 0, 1},
    {"auto_pause", 0, 1},
    {"iceupnp", 0, 1},
};

const VariableRange* RangeOf(std::string_view name)
{
    for (const VariableRange& range : kVariableRanges)
        if (EqualsNoCase(name, range.name))
            return &range;
    return nullptr;
}

Registry& TheRegistry()
{
    // Built on first use, so a ConsoleParam in any source file can register during static
    // initialisation, whatever order the files start in.
    static Registry* registry = new Registry; // lives past every static ConsoleParam
    return *registry;
}

} // namespace

ConsoleParam::ConsoleParam(const char* name, ConsoleParamType type, const char* defaultText, const char* help,
                           Handler onChange, Availability available)
    : name_(name ? name : ""), type_(type), default_(defaultText ? defaultText : ""), help_(help ? help : ""),
      onChange_(std::move(onChange)), available_(std::move(available))
{
    // The values are in place before the object can be found by name. The handler is not called
    // for the default.
    StoreFromDefault();
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.byName.emplace(name_, this);
}

ConsoleParam::~ConsoleParam()
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto [first, last] = registry.byName.equal_range(name_);
    for (auto it = first; it != last; ++it) {
        // Matched by address, because erasing by name would also drop other objects that share it.
        if (it->second == this) {
            registry.byName.erase(it);
            break;
        }
    }
}

void ConsoleParam::StoreFromDefault()
{
    // All three forms are filled whatever the type: "1.5" stores integer 1 and float 1.5, and text
    // without a leading number gives 0 for both.
    textValue_ = default_;
    intValue_ = std::atoi(default_.c_str());
    floatValue_ = static_cast<float>(std::strtod(default_.c_str(), nullptr));
}

std::string ConsoleParam::ValueText() const
{
    // Numbers are formatted from the stored number, not from textValue_: a Float with default
    // "1.5" shows as 1.5000.
    switch (type_) {
    case ConsoleParamType::Int:
        return StringPrintf("%d", intValue_);
    case ConsoleParamType::Float:
        return StringPrintf("%.4f", static_cast<double>(floatValue_));
    default:
        return textValue_;
    }
}

// Asked before anything is stored, so a refusal leaves the old value whole.
bool ConsoleParam::Accept()
{
    if (IsAvailable())
        return true;
    WriteLog("ERROR: %s can't be changed now\n", name_.c_str());
    return false;
}

// Runs after the new value is stored and with no registry lock held, so a handler can read the
// value and look up other parameters.
void ConsoleParam::Changed()
{
    if (onChange_)
        onChange_(*this);
}

namespace {

// The shortest text that reads back as the value: 99999999 stays as written.
std::string ValueAsWritten(double value)
{
    char text[64];
    // The longest shortest-form double takes 24 characters, so the buffer cannot run out and
    // result.ec needs no check.
    const auto result = std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

} // namespace

// With `ranged` false only finiteness is tested, which is what SetFloat asks for; TextInRange
// passes true to apply the table as well. An infinite value is logged as outside the range when
// the variable has one, otherwise as not finite.
bool ConsoleParam::InRange(double value, bool ranged) const
{
    const VariableRange* range = ranged ? RangeOf(name_) : nullptr;
    if (std::isfinite(value) && (!range || (value >= range->low && value <= range->high)))
        return true;
    if (range)
        WriteLog("ERROR: %s is outside the range of %s (%g to %g); it stays %s\n", ValueAsWritten(value).c_str(),
                 name_.c_str(), range->low, range->high, ValueText().c_str());
    else
        WriteLog("ERROR: %s is not a finite number for %s; it stays %s\n", ValueAsWritten(value).c_str(),
                 name_.c_str(), ValueText().c_str());
    return false;
}

bool ConsoleParam::SetInt(int value)
{
    if (type_ != ConsoleParamType::Int) {
        WriteLog("ERROR: int value assigned to a non int param\n");
        return false;
    }
    if (!Accept())
        return false;
    // The three forms are kept in step: 30 is also stored as 30.0 and "30".
    intValue_ = value;
    floatValue_ = static_cast<float>(value);
    textValue_ = StringPrintf("%d", value);
    Changed();
    return true;
}

bool ConsoleParam::SetFloat(float value)
{
    if (type_ != ConsoleParamType::Float) {
        WriteLog("ERROR: float value assigned to a non float param\n");
        return false;
    }
    if (!InRange(value, false) || !Accept())
        return false;
    floatValue_ = value;
    intValue_ = static_cast<int>(value);
    // GetString now returns four decimals: 1.5 becomes "1.5000", while a default text stays as it
    // was written.
    textValue_ = StringPrintf("%.4f", static_cast<double>(value));
    Changed();
    return true;
}

bool ConsoleParam::SetString(std::string_view value)
{
    if (type_ != ConsoleParamType::Text) {
        WriteLog("ERROR: string value assigned to a non string param\n");
        return false;
    }
    if (!Accept())
        return false;
    textValue_ = std::string(value);
    intValue_ = std::atoi(textValue_.c_str());
    Changed();
    return true;
}

// Text that does not parse is logged and never reaches a setter, so the variable keeps its value
// and the handler is not called.
bool ConsoleParam::SetFromString(std::string_view text)
{
    switch (type_) {
    case ConsoleParamType::Int: {
        int32_t value = 0;
        if (!ParseInt(text, value)) {
            // A string_view need not end in a zero byte, so its length is passed along with %.*s.
            WriteLog("ERROR: [%.*s] is not an integer value for %s\n", static_cast<int>(text.size()), text.data(),
                     name_.c_str());
            return false;
        }
        return SetInt(value);
    }
    case ConsoleParamType::Float: {
        float value = 0;
        if (!ParseFloat(text, value)) {
            WriteLog("ERROR: [%.*s] is not a number for %s\n", static_cast<int>(text.size()), text.data(),
                     name_.c_str());
            return false;
        }
        return SetFloat(value);
    }
    case ConsoleParamType::Text:
        return SetString(text);
    case ConsoleParamType::Command:
        return Execute(text);
    }
    // Reached only by a type value outside the enumeration.
    return false;
}

// For soundlevel, "300" is refused here, while "loud" passes and is refused by SetFromString, so
// each bad value is logged once.
bool ConsoleParam::TextInRange(std::string_view text) const
{
    if (type_ == ConsoleParamType::Int) {
        int32_t value = 0;
        return !ParseInt(text, value) || InRange(value, true);
    }
    if (type_ == ConsoleParamType::Float) {
        float value = 0;
        return !ParseFloat(text, value) || InRange(value, true);
    }
    return true;
}

void ConsoleParam::ResetToDefault()
{
    StoreFromDefault();
}

bool ConsoleParam::Execute(std::string_view argument)
{
    // SetFromString sends commands here and this sends all other types there. The two test
    // opposite cases of type_, so they cannot call each other endlessly.
    if (type_ != ConsoleParamType::Command)
        return SetFromString(argument);
    if (!Accept())
        return false;
    // Stored before the handler runs, since the handler reads its argument from this object: "2 x"
    // gives the text "2 x" and integer 2.
    textValue_ = std::string(argument);
    intValue_ = std::atoi(textValue_.c_str());
    Changed();
    return true;
}

// The lock covers only the search. The pointer refers to an object owned elsewhere and holds until
// that object is destroyed.
ConsoleParam* ConsoleParam::Find(std::string_view name)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    auto it = registry.byName.find(name);
    return it == registry.byName.end() ? nullptr : it->second;
}

std::string ConsoleParam::FirstName()
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.byName.empty() ? std::string() : registry.byName.begin()->first;
}

std::string ConsoleParam::NextName(std::string_view name)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    // upper_bound passes every entry equal to `name`, so a name held by two objects is visited
    // once, and the walk can go on from a name that is no longer registered.
    auto it = registry.byName.upper_bound(name);
    return it == registry.byName.end() ? std::string() : it->first;
}

std::string ConsoleParam::HelpTextOf(std::string_view name)
{
    ConsoleParam* param = Find(name);
    return param ? param->HelpText() : std::string();
}

// A snapshot in name order, so the caller can walk it and run handlers without holding the lock.
std::vector<ConsoleParam*> ConsoleParam::All()
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::vector<ConsoleParam*> all;
    all.reserve(registry.byName.size());
    for (auto& [name, param] : registry.byName)
        all.push_back(param);
    return all;
}

void LogVariableChanged(ConsoleParam& param)
{
    WriteLogChannel(4, "%s is now %s\n", param.Name().c_str(), param.ValueText().c_str());
}

bool ExecuteConsoleLine(std::string_view line)
{
    const std::string text = Trim(std::string(line));
    if (text.empty())
        return false;
    const size_t gap = text.find_first_of(" \t");
    // With no gap, substr takes the whole line as the name. "avatar  my pic.jpg" gives the name
    // "avatar" and the argument "my pic.jpg".
    const std::string name = text.substr(0, gap);
    const std::string argument = gap == std::string::npos ? std::string() : Trim(text.substr(gap));
    ConsoleParam* param = ConsoleParam::Find(name);
    if (!param) {
        WriteLog("Unknown console parameter [%s]\n", name.c_str());
        return false;
    }
    if (param->Type() == ConsoleParamType::Command)
        return param->Execute(argument);
    // An empty argument is a question, not an assignment, so a Text variable cannot be emptied
    // this way; a parameter file line with the name alone does empty it.
    if (argument.empty()) {
        WriteLog("%s is %s\n", param->Name().c_str(), param->ValueText().c_str());
        return false;
    }
    return param->SetFromString(argument);
}

int LoadParamText(std::string_view text)
{
    int assigned = 0;
    for (const std::string& rawLine : SplitString(text, "\r\n")) {
        std::string line = rawLine;
        // A marker counts anywhere in the line, inside a value too: "avatar a#b.jpg" assigns "a".
        for (const char* marker : {"//", "#"}) {
            const size_t comment = line.find(marker);
            if (comment != std::string::npos)
                line.erase(comment);
        }
        line = Trim(line);
        if (line.empty())
            continue;
        const size_t gap = line.find_first_of(" \t");
        const std::string name = line.substr(0, gap);
        const std::string value = gap == std::string::npos ? std::string() : Trim(line.substr(gap));
        ConsoleParam* param = ConsoleParam::Find(name);
        if (!param) {
            WriteLog("Unknown console parameter [%s]\n", name.c_str());
            continue;
        }
        if (param->Type() == ConsoleParamType::Command) {
            WriteLog("Console command [%s] is not run from a parameter file\n", name.c_str());
            continue;
        }
        // The range test comes first, so "lag 5" is logged and skipped without reaching the setter
        // or the handler.
        if (param->TextInRange(value) && param->SetFromString(value)) {
            WriteLog("Parameter %s set to %s\n", param->Name().c_str(), param->ValueText().c_str());
            // Must follow the assignment, because it records the current ValueText().
            param->MarkSetByParameterFile();
            ++assigned;
        }
    }
    return assigned;
}

int LoadParamFile(const std::string& hostPath)
{
    constexpr std::streamoff kLargestFile = 1 << 20;
    // Opened at the end, so tellg gives the size; a file of exactly 1048576 bytes is still read.
    std::ifstream in(hostPath, std::ios::binary | std::ios::ate);
    if (!in)
        return -1;
    if (in.tellg() > kLargestFile) {
        WriteLog("The parameter file %s is larger than 1 MB; not read\n", hostPath.c_str());
        return -1;
    }
    in.seekg(0);
    std::ostringstream content;
    // An empty file inserts nothing and sets the failbit on `content`; str() is then empty and the
    // result is 0 assignments.
    content << in.rdbuf();
    return LoadParamText(content.str());
}

// An absent file is an ordinary case: it is logged and the defaults stay. The error_code only
// keeps is_regular_file from throwing, so a path that cannot be examined counts as no file.
void LoadStartupParamFile(const std::string& hostPath)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(hostPath, error)) {
        WriteLog("No parameter file %s\n", hostPath.c_str());
        return;
    }
    const int assigned = LoadParamFile(hostPath);
    if (assigned < 0)
        WriteLog("The parameter file %s cannot be read\n", hostPath.c_str());
    else
        WriteLog("Parameter file %s read: %d values set\n", hostPath.c_str(), assigned);
}
