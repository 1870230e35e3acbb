// Where Tamrisk.load() looks for the library, and what it says when it finds none.
package tamrisk;

import com.sun.jna.Native;
import com.sun.jna.Platform;
import java.io.File;
import java.io.IOException;
import java.net.URISyntaxException;
import java.net.URL;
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

    /** The copy of the library that the tamrisk jar carries for this platform, in JNA's
     *  layout (win32-x86/Tamrisk.dll, win32-x86-64/Tamrisk.dll, linux-x86-64/libtamrisk.so),
     *  tried before the system's: a file of the class path as it is, one inside a jar copied
     *  out by JNA to its temporary folder. None where the class path carries no such copy (the
     *  sources compiled by hand, another platform). */
    static List<String> packagedLibrary() {
        String resource = "/" + Platform.RESOURCE_PREFIX + "/"
            + (Platform.isWindows() ? "Tamrisk.dll" : "libtamrisk.so");
        URL url = Loading.class.getResource(resource);
        if (url == null) return Collections.emptyList();
        try {
            if ("file".equals(url.getProtocol()))
                return Collections.singletonList(new File(url.toURI()).getPath());
            File copy = Native.extractFromResourcePath(resource, Loading.class.getClassLoader());
            return Collections.singletonList(copy.getPath());
        } catch (IOException | URISyntaxException | RuntimeException e) {
            return Collections.emptyList();  // unusable: the system's copy is tried instead
        }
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
