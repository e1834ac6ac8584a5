@rem Runs Gradle through the wrapper: the archive in gradle\wrapper downloads the Gradle version that
@rem gradle\wrapper\gradle-wrapper.properties names, checks it against the sum given there, and runs it
@rem with this script's arguments. JAVA_HOME chooses the Java runtime (else java.exe on PATH).
@if "%DEBUG%"=="" @echo off
setlocal

set APP_HOME=%~dp0
set CLASSPATH=%APP_HOME%gradle\wrapper\gradle-wrapper.jar

if defined JAVA_HOME goto fromJavaHome
set JAVA_EXE=java.exe
%JAVA_EXE% -version >NUL 2>&1
if %ERRORLEVEL% equ 0 goto run
echo ERROR: JAVA_HOME is not set and no 'java' command could be found in your PATH. 1>&2
exit /b 1

:fromJavaHome
set JAVA_EXE=%JAVA_HOME:"=%\bin\java.exe
if exist "%JAVA_EXE%" goto run
echo ERROR: JAVA_HOME is set to an invalid directory: %JAVA_HOME% 1>&2
exit /b 1

:run
if exist "%CLASSPATH%" goto start
echo ERROR: the Gradle wrapper archive is missing: %CLASSPATH% 1>&2
exit /b 1

:start
"%JAVA_EXE%" -Xmx64m -Xms64m %JAVA_OPTS% %GRADLE_OPTS% "-Dorg.gradle.appname=%~n0" -classpath "%CLASSPATH%" org.gradle.wrapper.GradleWrapperMain %*
exit /b %ERRORLEVEL%
