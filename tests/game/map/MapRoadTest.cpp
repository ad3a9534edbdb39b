// The road model and the drive it gives, without a scene.
#include <gtest/gtest.h>

#include <vector>

#include "Classes/game/P013_MainScene/MapRoad.h"
#include "support/LogCapture.h"

namespace {

using namespace MapRoad;

// Rows are indexed by road point, so rows 0 and 22 are the places just beyond each end and map to
// nothing. Each row in between is a game or a turn, not both: point 5 is turn 3 and point 6 is
// game 3. The reverse lookups are asked just for positive numbers, because -1 is an answer and not
// a game or turn to look up.
TEST(MapRoad, PointsGamesAndTurnsMapBothWays) {
    // point: game, turn (-1 none), for every point and both ends beyond the road
    const int table[23][2] = {
        {-1, -1}, {1, -1}, {-1, 1}, {2, -1}, {-1, 2}, {-1, 3}, {3, -1}, {-1, 4}, {4, -1}, {-1, 5}, {5, -1}, {-1, 6},
        {6, -1},  {-1, 7}, {7, -1}, {-1, 8}, {8, -1}, {-1, 9}, {9, -1}, {-1, 10}, {10, -1}, {11, -1}, {-1, -1},
    };
    for (int point = 0; point <= 22; ++point) {
        SCOPED_TRACE(point);
        EXPECT_EQ(roadPointToGame(point), table[point][0]);
        EXPECT_EQ(roadPointToTurn(point), table[point][1]);
        if (table[point][0] > 0) EXPECT_EQ(gameToRoadPoint(table[point][0]), point);
        if (table[point][1] > 0) EXPECT_EQ(turnToRoadPoint(table[point][1]), point);
    }
}

TEST(MapRoad, NumbersOffTheRoadAreLoggedAndRefused) {
    testing_support::LogCapture log;
    // Valid games run from 1 to 11 and valid turns from 1 to 10, so these are the nearest numbers
    // outside. Each refused call has to leave one log entry, which gives three for games and two
    // for turns.
    for (int game : {0, 12, -1}) EXPECT_EQ(gameToRoadPoint(game), -1);
    for (int turn : {0, 11}) EXPECT_EQ(turnToRoadPoint(turn), -1);
    EXPECT_EQ(log.count("gameToRoadPoint"), 3u);
    EXPECT_EQ(log.count("turnToRoadPoint"), 2u);
}

TEST(MapRoad, HeadingAfterEveryTurnBothWays) {
    // Entry 0 is a filler, as turns count from 1. Driving backward over a turn leaves the car
    // opposite to the heading it had before that turn going forward: backward[7] is 0 because
    // forward[6] is 2, and (2 + 2) % 4 is 0.
    const int forward[11] = {-1, 1, 0, 1, 0, 3, 2, 3, 0, 1, 0};
    const int backward[11] = {-1, 2, 3, 2, 3, 2, 1, 0, 1, 2, 3};
    for (int turn = 1; turn <= 10; ++turn) {
        SCOPED_TRACE(turn);
        EXPECT_EQ(carDirectionAtTurn(turn, true), forward[turn]);
        EXPECT_EQ(carDirectionAtTurn(turn, false), backward[turn]);
    }
    // For a turn off the road the heading passed as third argument comes back unchanged.
    EXPECT_EQ(carDirectionAtTurn(0, true, 2), 2);
    EXPECT_EQ(carDirectionAtTurn(11, false, 1), 1);
}

TEST(MapRoad, ParkingOffsetsByHeading) {
    const eng::Vec2 want[4] = {{63.441f, 29.582f}, {-58.8f, 37.982f}, {-63.441f, -29.582f}, {58.8f, -37.982f}};
    // The inner check asks for headings up to 5, so parkingOffset must wrap headings above 3 round
    // to the first four.
    for (int heading = 0; heading < 4; ++heading) {
        EXPECT_FLOAT_EQ(parkingOffset(heading).x, want[heading].x);
        EXPECT_FLOAT_EQ(parkingOffset(heading).y, want[heading].y);
        // Reversed heading parks on the other side of the stop.
        EXPECT_FLOAT_EQ(parkingOffset(heading + 2).x, -want[heading].x);
    }
}

struct Drive {
    std::vector<int> visited;
    int turnArounds = 0;
    int arrivedGame = -1;
    CarState end;
};

// Steps the car as the scene does, until it reaches the target or stops.
Drive simulate(CarState car, int target) {
    Drive drive;
    // The cap ends a drive that would never arrive; arrivedGame then stays -1 and the caller's
    // check fails instead of hanging.
    for (int guard = 0; guard < 100; ++guard) {
        // nextStep itself flips car.forward when it turns the car round, which is why this loop
        // never sets it. Moving the car to the returned point is left to the caller.
        const Step step = nextStep(car, target);
        if (step.turnedAround) ++drive.turnArounds;
        if (step.point < 0) break;
        drive.visited.push_back(step.point);
        car.roadPoint = step.point;
        if (step.turn > 0) car.heading = carDirectionAtTurn(step.turn, car.forward, car.heading);
        if (step.point == target) {
            drive.arrivedGame = step.game;
            break;
        }
    }
    drive.end = car;
    return drive;
}

TEST(MapRoad, DrivesReachTheirStopOnTheRoad) {
    struct Case {
        const char* name;
        CarState start;
        int game;
        std::vector<int> visited;
        int turnArounds;
        bool forwardAtEnd;
    };
    // Turning round takes a step of its own that stays on the same point. From point 12 facing
    // forward, game 3 at point 6 therefore lists 12 first, while a car already facing backward
    // starts with 11.
    const Case cases[] = {
        {"home to game 1", {0, true, 0}, 1, {1}, 0, true},
        {"point 12 to game 3", {12, true, 2}, 3, {12, 11, 10, 9, 8, 7, 6}, 1, false},
        {"point 12 backward to game 3", {12, false, 1}, 3, {11, 10, 9, 8, 7, 6}, 0, false},
        {"game 3 to game 4", {6, true, 1}, 4, {7, 8}, 0, true},
        {"same stop mid-road, parked past it", {10, true, 0}, 5, {10}, 1, false},
        {"same stop, left before it", {9, true, 0}, 5, {10}, 0, true},
        {"destination again after game 11", {21, true, 0}, 11, {21}, 1, false},
        {"game 1 again after replaying it backwards", {1, false, 2}, 1, {1}, 1, true},
        {"back past game 1 towards game 2", {1, false, 2}, 2, {1, 2, 3}, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Drive drive = simulate(c.start, gameToRoadPoint(c.game));
        EXPECT_EQ(drive.visited, c.visited);
        EXPECT_EQ(drive.turnArounds, c.turnArounds);
        EXPECT_EQ(drive.arrivedGame, c.game);
        EXPECT_EQ(drive.end.forward, c.forwardAtEnd);
        for (int point : drive.visited) {
            EXPECT_GE(point, kFirstPoint);
            EXPECT_LE(point, kLastPoint);
        }
    }
}

TEST(MapRoad, ATargetOffTheRoadGivesNoStep) {
    CarState car{21, true, 0};
    // Point -1 is the signal on which simulate stops.
    EXPECT_EQ(nextStep(car, 22).point, -1);
    EXPECT_EQ(nextStep(car, 0).point, -1);
    EXPECT_EQ(car.roadPoint, 21);  // not turned either
}

}  // namespace
