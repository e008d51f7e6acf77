/*
 * Names the scan codes that the editor's commands are compared with. They stand for key positions,
 * not for typed characters, so another keyboard layout may print a different letter on the same
 * key.
 */
#pragma once
// Keyboard scan codes of the editor's commands.
namespace editorkeys {
constexpr int kEscape = 1;
constexpr int kMinus = 12;
constexpr int kEquals = 13;
constexpr int kTab = 15;
constexpr int kW = 17;
constexpr int kE = 18;
constexpr int kR = 19;
constexpr int kT = 20;
constexpr int kY = 21;
constexpr int kU = 22;
constexpr int kI = 23;
constexpr int kO = 24;
constexpr int kP = 25;
constexpr int kLeftBracket = 26;
constexpr int kRightBracket = 27;
constexpr int kA = 30;
constexpr int kS = 31;
constexpr int kD = 32;
constexpr int kF = 33;
constexpr int kG = 34;
constexpr int kH = 35;
constexpr int kJ = 36;
constexpr int kK = 37;
constexpr int kL = 38;
constexpr int kSemicolon = 39;
constexpr int kApostrophe = 40;
constexpr int kZ = 44;
constexpr int kX = 45;
constexpr int kC = 46;
constexpr int kV = 47;
constexpr int kB = 48;
constexpr int kN = 49;
constexpr int kM = 50;
constexpr int kComma = 51;
constexpr int kPeriod = 52;
constexpr int kSlash = 53;
constexpr int kSpace = 57;
// From here on the codes are those of the extended keys, which are the plain scan code plus 128:
// up is 72 + 128 = 200.
constexpr int kUp = 200;
constexpr int kLeft = 203;
constexpr int kRight = 205;
constexpr int kDown = 208;
constexpr int kInsert = 210;
constexpr int kDelete = 211;
} // namespace editorkeys
