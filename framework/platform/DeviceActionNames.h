#pragma once

// What a device action number asks for, in a few words, for log lines
// ("rating request", "start-up finished"); "unknown action" for a number the
// bridge does not use.
const char* deviceActionName(int action);
