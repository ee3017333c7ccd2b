// The look every screen shares: one palette of opaque colours for the cards,
// buttons and texts, so menus, showroom and dialogs read as one game. The
// screenshot tests look for these colours where the panels stand.
#pragma once

#include "engine/core/color.h"

namespace scenes::style {

using engine::Color;

constexpr Color kNight{0.06f, 0.09f, 0.15f};     // screen backgrounds
constexpr Color kGround{0.10f, 0.14f, 0.22f};    // the lower band of the menu backdrop
constexpr Color kRoad{0.17f, 0.19f, 0.24f};      // the road strip across the menu backdrop
constexpr Color kCard{0.13f, 0.19f, 0.30f};      // dialog and panel cards
constexpr Color kCardEdge{0.98f, 0.74f, 0.16f};  // the frame round a card
constexpr Color kAmber{0.98f, 0.74f, 0.16f};     // the main action, titles, coins
constexpr Color kGreen{0.19f, 0.66f, 0.35f};     // go on: select, resume, next level
constexpr Color kRed{0.82f, 0.25f, 0.21f};       // leave: quit, home, failure
constexpr Color kBlue{0.20f, 0.50f, 0.86f};      // everything else
constexpr Color kSteel{0.24f, 0.28f, 0.36f};     // locked things
constexpr Color kInk{0.08f, 0.09f, 0.13f};       // text on amber
constexpr Color kWhite{1, 1, 1};
constexpr Color kShadow{0, 0, 0, 0.55f};           // text shadows
constexpr Color kDim{0.02f, 0.03f, 0.06f, 0.62f};  // the veil behind a dialog card
constexpr Color kTouch{1, 1, 1, 0.28f};            // on-screen driving buttons over the course

constexpr float kEdge = 4;  // width of a card's frame (reference pixels)

}  // namespace scenes::style
