#pragma once
// The code page 437 drawing characters the program writes, named by what they draw.
// The console holds these codes; the terminal shows them as Unicode or ASCII.
namespace telvaran::cp437 {

inline constexpr char RightPointer = '\x10';   // 16  ►
inline constexpr char LeftPointer = '\x11';    // 17  ◄
inline constexpr char LightShade = '\xB0';     // 176 ░
inline constexpr char FullBlock = '\xDB';      // 219 █
// Single frame
inline constexpr char Vertical = '\xB3';       // 179 │
inline constexpr char TopRight = '\xBF';       // 191 ┐
inline constexpr char BottomLeft = '\xC0';     // 192 └
inline constexpr char Horizontal = '\xC4';     // 196 ─
inline constexpr char BottomRight = '\xD9';    // 217 ┘
inline constexpr char TopLeft = '\xDA';        // 218 ┌
// Double frame
inline constexpr char DoubleVertical = '\xBA';     // 186 ║
inline constexpr char DoubleTopRight = '\xBB';     // 187 ╗
inline constexpr char DoubleBottomRight = '\xBC';  // 188 ╝
inline constexpr char DoubleBottomLeft = '\xC8';   // 200 ╚
inline constexpr char DoubleTopLeft = '\xC9';      // 201 ╔
inline constexpr char DoubleHorizontal = '\xCD';   // 205 ═

}  // namespace telvaran::cp437
