#pragma once

// The context menu's items: Tahoma with a glyph column for the check mark,
// white text under the pointer, thin separators. The panel under them (dark
// sea green, silver outline, rounded corners, drop shadow) is painted by
// PanelMenu; the padding leaves room for its 1-pixel outline.

namespace perchlet {

inline constexpr const char *MenuStyleSheet = R"(
QMenu {
    background: transparent;
    border: none;
    padding: 12px 9px 15px 6px;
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
