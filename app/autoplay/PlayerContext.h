#pragma once
#include <random>
#include <vector>
#include <set>
#include <string>
#include <utility>

#include "engine/math/Vec2.h"

namespace eng {
class Node;
}

namespace bot {

// What the bot has seen the player achieve so far in this run (from the
// game's own progress reports, the same ones the trace shows).
struct RunProgress {
    std::set<int> finishedGames;
    std::set<std::pair<int, int>> piecesWon;     // (picture, piece)
    std::set<std::pair<int, int>> piecesPlaced;
    bool hasUnplacedPiece(int picture) const {
        for (const auto& piece : piecesWon)
            if (piece.first == picture && !piecesPlaced.count(piece)) return true;
        return false;
    }
};

// What a scene player may do: look at the running scene's nodes by name and
// touch them. Gestures are queued and played out over the next frames through
// the view, exactly as the window's mouse would send them.
class PlayerContext {
public:
    virtual ~PlayerContext() = default;

    // The first node of that name in the running scene, searched depth first; null if none.
    virtual eng::Node* find(const std::string& name) const = 0;
    // Shown (it and every parent) and, for a touch node, enabled and taking touches.
    virtual bool isTouchable(eng::Node* node) const = 0;
    // The node's middle in design units.
    virtual eng::Vec2 worldCentre(eng::Node* node) const = 0;

    virtual void tap(eng::Node* node) = 0;  // at its middle
    // At a point of the node's own, where something else lies over its middle.
    virtual void tapAt(eng::Node* node, eng::Vec2 world) = 0;
    virtual void drag(eng::Node* node, eng::Vec2 toWorld) = 0;
    // One drag through the points in turn, at the same pace; a point given
    // twice in a row holds the finger there a moment (a tool that must grip
    // before it is carried on).
    virtual void dragThrough(eng::Node* node, const std::vector<eng::Vec2>& worldPoints) = 0;

    virtual double sceneSeconds() const = 0;  // game time since the scene's entrance finished
    virtual const RunProgress& progress() const = 0;
    // Whether the bot can play that scene (by its name); a run ends at a scene
    // it cannot play.
    virtual bool canPlay(const std::string& sceneName) const = 0;
    virtual std::mt19937& random() = 0;       // the bot's own draws, from the run's seed
};

}  // namespace bot
