// Starts a generated app's launch window the way the system would (created, then onCreate), then runs the
// main thread's message loop until nothing is left to run.
package android.app;

import android.os.Handler;
import android.os.Looper;

public final class ProgramLauncher {
    public static void main(String[] args) throws Exception {
        Activity window = (Activity) Class.forName(args[0]).getDeclaredConstructor().newInstance();
        new Handler(Looper.getMainLooper()).post(() -> window.onCreate(null));
        Looper.loop();
        System.out.flush();
        // Threads of single-thread schedulers never end on their own.
        System.exit(0);
    }
}
