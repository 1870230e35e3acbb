// Where Tamrisk.load() looks for the library, and what it says when it finds none.
package tamrisk;

import com.sun.jna.Platform;
import java.util.Arrays;
import java.util.Collections;
import java.util.List;

/** Where the library is looked for, and the one line said when it is not found. */
final class Loading {
    private Loading() {
    }

    /** The library's names on the loader's search path: the runtime name first (all an
     *  application that ships the library needs), then the development link's name (a build
     *  tree). On Windows they are one file. */
    static List<String> names() {
        return Platform.isWindows() ? Arrays.asList("Tamrisk.dll")
            : Arrays.asList("libtamrisk.so.4", "libtamrisk.so");
    }

    /** The copy of the library that a package of this binding carries inside it, tried
     *  before the system's; none is carried yet, so the list is empty. */
    static List<String> packagedLibrary() {
        return Collections.emptyList();
    }

    /** The one line every binding says when the library cannot be loaded: the file looked
     *  for, where, and how to name another. */
    static String notFound(String file) {
        String where = file.equals(System.getenv("TAMRISK_LIBRARY"))
            ? "at the path TAMRISK_LIBRARY gives"
            : !names().contains(file) ? "at that path"
            : Platform.isWindows()
            ? "in the program's folder, the system folders and PATH (a 32-bit program needs"
              + " the 32-bit DLL)"
            : "in LD_LIBRARY_PATH and the system's library folders";
        return "Tamrisk library " + file + " not found " + where + "; install the tamrisk"
            + " package, or set TAMRISK_LIBRARY to the library file";
    }
}
