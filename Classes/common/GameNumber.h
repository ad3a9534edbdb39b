#pragma once

// Every scene's number: 1-11 the mini-games in road order, 12 the jigsaw,
// 13 the map, 14 the home page. 0 is never a scene.
enum class GameNumber : int {
    Baggage = 1,
    Shopping = 2,
    ChildrenCare = 3,
    CarRepair = 4,
    DogHurt = 5,
    Sandcastle = 6,
    GirlSandpit = 7,
    BoySwimming = 8,
    MomSunburn = 9,
    BeachClean = 10,
    DinnerPreparation = 11,
    Jigsaw = 12,
    MainScene = 13,
    Homepage = 14,
};
