package yr.utils;

import java.util.ArrayList;
import java.util.List;

// A stand-in for the app's device layer: it declares the game's natives,
// records the three outgoing calls, answers them, and checks that a late
// answer reaches the game's callback on the next engine frame only.
public final class YRUtils {
    static final List<String> calls = new ArrayList<>();
    static int failures = 0;

    // The device side the game calls.
    public static void cpp_actionvoid(int action, String text) {
        calls.add("void " + action + " " + text);
    }

    public static void cpp_actionvoid_callback(int action, int tag, String text) {
        calls.add("callback " + action + " " + tag + " " + text);
    }

    public static String cpp_action_retstring(int action, String text) {
        calls.add("retstring " + action + " " + text);
        return action == 18 ? "2.4.1" : "";
    }

    // The game's entry points.
    public static native void cppcallback(int code, String text, int action);
    public static native String javaActionRetString(int action);

    // Test-only hooks into the game.
    static native void testShowMessageYesNo(String text, int tag);
    static native void testOpenURL(String url);
    static native String testAppVersion();
    static native void testTick();
    static native String testCallbackLog();

    static void expect(String what, Object actual, Object expected) {
        if (!expected.equals(actual)) {
            System.err.println("FAIL " + what + ": expected <" + expected + "> got <" + actual + ">");
            failures++;
        }
    }

    static String lastCall() {
        return calls.isEmpty() ? "" : calls.get(calls.size() - 1);
    }

    public static void main(String[] args) {
        System.load(args[0]);

        testOpenURL("https://example.org/");
        expect("openURL goes out as action 1", lastCall(), "void 1 https://example.org/");

        expect("version is asked at once", testAppVersion(), "2.4.1");
        expect("version request", lastCall(), "retstring 18 ");

        testShowMessageYesNo("Play again?", 7);
        expect("yes/no request", lastCall(), "callback 3 7 Play again?");

        cppcallback(1, "yes", 3);
        expect("no delivery inside the entry point", testCallbackLog(), "");
        testTick();
        expect("delivered on the next tick", testCallbackLog(), "1:yes;");
        testTick();
        expect("delivered once", testCallbackLog(), "");

        cppcallback(0, "first", 3);
        cppcallback(2, "second", 3);
        testTick();
        expect("one slot: the second answer wins", testCallbackLog(), "2:second;");

        expect("text request 39", javaActionRetString(39), "1");
        expect("text request other", javaActionRetString(5), "");

        if (failures == 0) {
            System.out.println("jni bridge: all checks passed");
            System.exit(0);
        }
        System.exit(1);
    }
}
