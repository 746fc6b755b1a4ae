#pragma once

// The context menu's look: a dark sea green panel with a silver outline and
// rounded corners, items in Tahoma with a glyph column for the check mark,
// white text under the pointer, thin separators.

namespace perchlet {

inline constexpr const char *MenuStyleSheet = R"(
QMenu {
    background-color: rgba(143, 188, 143, 252);
    border: 1px solid #C0C0C0;
    border-radius: 5px;
    padding: 11px 8px 14px 5px;
    font-family: "Tahoma";
}
QMenu::item {
    color: black;
    background: transparent;
    padding: 3px 8px 3px 25px;
}
QMenu::item:selected {
    color: white;
    background-color: rgba(0, 0, 0, 48);
}
QMenu::indicator {
    width: 11px;
    height: 11px;
    left: 7px;
}
QMenu::separator {
    height: 1px;
    background: #C0C0C0;
    margin: 3px 0px 3px 0px;
}
QMenu::right-arrow {
    width: 8px;
    height: 8px;
}
)";

} // namespace perchlet
