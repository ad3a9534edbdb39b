#pragma once
#include "engine/math/Vec2.h"

// The map's road: 21 points from home to the destination, each a game stop
// or a turn, and the car's place on it. Pure functions, so the drive can be
// worked out (and tested) without a scene.
namespace MapRoad {

constexpr int kFirstPoint = 1;
constexpr int kLastPoint = 21;
constexpr int kGameCount = 11;
constexpr int kTurnCount = 10;
constexpr int kHeadingCount = 4;

// -1 for a turn or a point off the road.
int roadPointToGame(int point);
// -1 for a stop or a point off the road.
int roadPointToTurn(int point);
// A game outside 1-11 logs "gameToRoadPoint" and gives -1.
int gameToRoadPoint(int game);
// A turn outside 1-10 logs "turnToRoadPoint" and gives -1.
int turnToRoadPoint(int turn);
// The heading after passing `turn`; an unknown turn keeps `current`.
int carDirectionAtTurn(int turn, bool forward, int current = 0);
// Where the car parks, relative to the stop, when heading `heading` (0-3).
eng::Vec2 parkingOffset(int heading);

// The car between points: the last point reached, which way it travels and
// the driving animation it shows (heading h plays "aniRun" + (h + 1)).
struct CarState {
    int roadPoint = 0;
    bool forward = true;
    int heading = 0;
};

// Whether the car must turn to reach `target`. A target at the car's own
// point counts as behind it: the car parks past its stop.
bool needsTurnAround(const CarState& car, int target);
// One step back the way it came becomes the last point, direction and
// heading flip.
void turnAround(CarState& car);

struct Step {
    bool turnedAround = false;
    int point = -1;  // the point to drive to next; -1 when there is none on the road
    int game = -1;   // the stop's game at that point, or -1
    int turn = -1;   // the turn at that point, or -1
};
// Turns the car when needed and names the next point towards `target`;
// it is always on the road, or -1 (then the drive must end).
Step nextStep(CarState& car, int target);

}  // namespace MapRoad
