/*
 * Converts between road points, games and turns, and works out the car's moves from one point to
 * the next. Lookups by point read a table of stops, while the reverse ones use formulas, so a
 * change to the road has to be made in both. nextStep turns the car round if the target lies
 * behind it, then names the neighbouring point; the caller stores that point in CarState on
 * arrival, before asking again.
 */
#include "Classes/game/P013_MainScene/MapRoad.h"

#include "engine/base/Log.h"

namespace MapRoad {

namespace {
bool onRoad(int point) { return point >= kFirstPoint && point <= kLastPoint; }

// Game stops by point; 0 for a turn.
constexpr int kGameAt[kLastPoint + 1] = {0, 1, 0, 2, 0, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 10, 11};
}  // namespace

int roadPointToGame(int point) {
    if (!onRoad(point) || kGameAt[point] == 0) return -1;
    return kGameAt[point];
}

int roadPointToTurn(int point) {
    if (point < 2 || point > 19 || kGameAt[point] != 0) return -1;
    // Points 4 and 5 are both turns, which shifts the numbering by one: point 4 gives turn 2, and
    // point 5 gives 5 / 2 + 1 = 3.
    return point <= 4 ? point / 2 : point / 2 + 1;
}

int gameToRoadPoint(int game) {
    if (game < 1 || game > kGameCount) {
        eng::logError("YRUtils", "%s: %s", "MapRoad.cpp", "assert failed: gameToRoadPoint");
        return -1;
    }
    if (game == 1) return 1;
    if (game == 2 || game == 11) return 2 * game - 1;
    return 2 * game;
}

int turnToRoadPoint(int turn) {
    if (turn < 1 || turn > kTurnCount) {
        eng::logError("YRUtils", "%s: %s", "MapRoad.cpp", "assert failed: turnToRoadPoint");
        return -1;
    }
    return turn <= 2 ? 2 * turn : 2 * turn - 1;
}

int carDirectionAtTurn(int turn, bool forward, int current) {
    switch (turn) {
        case 1: case 3: case 9: return forward ? 1 : 2;
        case 2: case 4: case 10: return forward ? 0 : 3;
        case 5: return forward ? 3 : 2;
        case 6: return forward ? 2 : 1;
        case 7: return forward ? 3 : 0;
        case 8: return forward ? 0 : 1;
        default: return current;
    }
}

eng::Vec2 parkingOffset(int heading) {
    switch (((heading % kHeadingCount) + kHeadingCount) % kHeadingCount) {
        case 0: return {63.441f, 29.582f};
        case 1: return {-58.8f, 37.982f};
        case 2: return {-63.441f, -29.582f};
        default: return {58.8f, -37.982f};
    }
}

bool needsTurnAround(const CarState& car, int target) {
    return car.forward ? target <= car.roadPoint : target >= car.roadPoint;
}

void turnAround(CarState& car) {
    // Taking the point ahead as the last one keeps the next step right: forward at 6 with target 6
    // becomes backward at 7, so the car drives to 6.
    car.roadPoint += car.forward ? 1 : -1;
    car.forward = !car.forward;
    car.heading = (car.heading + 2) % kHeadingCount;
}

Step nextStep(CarState& car, int target) {
    Step step;
    if (!onRoad(target)) return step;
    if (needsTurnAround(car, target)) {
        turnAround(car);
        step.turnedAround = true;
    }
    const int next = car.roadPoint + (car.forward ? 1 : -1);
    if (!onRoad(next)) return step;  // cannot happen with the target on the road; never drive off it
    step.point = next;
    step.game = roadPointToGame(next);
    step.turn = roadPointToTurn(next);
    return step;
}

}  // namespace MapRoad
