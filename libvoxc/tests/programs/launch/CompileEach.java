// Compiles several programs' Java sources in one virtual machine, each program on its own: every argument
// after the class path is a program's build folder, whose "out/src" holds its sources and whose "classes"
// receives what they compile to.
// Prints a line "=== ok FOLDER" or "=== failed FOLDER" per program, a failure followed by javac's messages.
import java.io.IOException;
import java.io.StringWriter;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import javax.tools.JavaCompiler;
import javax.tools.StandardJavaFileManager;
import javax.tools.ToolProvider;

public final class CompileEach {
    public static void main(String[] args) throws Exception {
        String classPath = args[0];
        List<String> folders = List.of(args).subList(1, args.length);
        JavaCompiler javac = ToolProvider.getSystemJavaCompiler();
        List<String> lines = folders.parallelStream().map(folder -> compile(javac, classPath, Path.of(folder)))
                .collect(Collectors.toList());
        lines.forEach(System.out::print);
    }

    private static String compile(JavaCompiler javac, String classPath, Path folder) {
        StringWriter messages = new StringWriter();
        boolean ok;
        try (StandardJavaFileManager files = javac.getStandardFileManager(null, null, null);
                Stream<Path> walk = Files.walk(folder.resolve("out").resolve("src"))) {
            List<Path> sources = walk.filter(p -> p.toString().endsWith(".java")).collect(Collectors.toList());
            Path classes = folder.resolve("classes");
            Files.createDirectories(classes);
            List<String> options = new ArrayList<>(List.of("-encoding", "UTF-8", "-Xlint:none", "-nowarn", "-d",
                    classes.toString(), "-cp", classPath));
            ok = javac.getTask(messages, files, null, options, null, files.getJavaFileObjectsFromPaths(sources))
                    .call();
        } catch (IOException | RuntimeException e) {
            messages.write(e.toString());
            ok = false;
        }
        return (ok ? "=== ok " : "=== failed ") + folder + "\n" + (ok ? "" : messages + "\n");
    }
}
