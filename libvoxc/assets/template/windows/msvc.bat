@echo off
rem 用 Microsoft C++ 编译器（MSVC）编译岚枢生成的 C++ 程序。
rem 在生成的 src 文件夹里运行：先找到带 C++ 工具的 Visual Studio，设置好编译环境，再编译全部源文件。
chcp 65001 >nul
setlocal EnableExtensions EnableDelayedExpansion

set "OUTPUT_FILE=main.exe"
set "COMPILE_FLAGS=/Zc:__cplusplus /utf-8 /MP /EHsc /std:c++17 /W4 /O2 /I. /D_CRT_SECURE_NO_WARNINGS /D_SILENCE_CXX17_CODECVT_HEADER_DEPRECATION_WARNING"
set "CPP_FILES=${SOURCE_FILES}"
set "LINK_LIBS=ws2_32.lib"

rem 括号会提前结束 if 和 for 的语句块，所以带括号的文件夹名先放进不带括号的变量。
set "PROGRAM_FILES_X86=%ProgramFiles(x86)%"
if not defined PROGRAM_FILES_X86 set "PROGRAM_FILES_X86=%ProgramFiles%"
set "VS_PATH="
set "VS_VERSION="

rem 第一步：用 Visual Studio 安装程序自带的 vswhere 查找最新的、装有 x86/x64 C++ 工具的安装。
set "VSWHERE=!PROGRAM_FILES_X86!\Microsoft Visual Studio\Installer\vswhere.exe"
if exist "!VSWHERE!" (
    for /f "usebackq tokens=*" %%i in (`"!VSWHERE!" -latest -products * -requires Microsoft.VisualStudio.Component.VC.Tools.x86.x64 -property installationPath`) do (
        if exist "%%i\VC\Auxiliary\Build\vcvarsall.bat" set "VS_PATH=%%i"
    )
    if defined VS_PATH (
        for /f "usebackq tokens=*" %%v in (`"!VSWHERE!" -latest -products * -requires Microsoft.VisualStudio.Component.VC.Tools.x86.x64 -property catalog_productLineVersion`) do set "VS_VERSION=%%v"
    )
)
if defined VS_PATH goto :found

rem 第二步：注册表里 Visual Studio 并行安装的记录，从新到旧。
for %%y in (2022 2019 2017 2015) do (
    if not defined VS_PATH call :from_registry %%y
)
if defined VS_PATH goto :found

rem 第三步：社区版、专业版和企业版的默认安装文件夹，从新到旧。
for %%y in (2022 2019 2017 2015) do (
    for %%e in (Community Professional Enterprise) do (
        if not defined VS_PATH call :from_folder "%ProgramFiles%\Microsoft Visual Studio\%%y\%%e" %%y
        if not defined VS_PATH call :from_folder "!PROGRAM_FILES_X86!\Microsoft Visual Studio\%%y\%%e" %%y
    )
)
if defined VS_PATH goto :found

echo 错误: 未找到任何 Visual Studio 安装
echo 可能的原因:
echo   1. 没有安装 Visual Studio 2015、2017、2019 或 2022
echo   2. 安装时没有选择“使用 C++ 的桌面开发”工作负载
echo   3. Visual Studio 装在了别的文件夹，vswhere 和注册表里也都没有它的记录
exit /b 1

:found
echo 找到 Visual Studio !VS_VERSION!: !VS_PATH!

rem 设置 64 位编译环境。
call "!VS_PATH!\VC\Auxiliary\Build\vcvarsall.bat" x64 >nul
if errorlevel 1 (
    echo 错误: 无法设置 MSVC 环境
    exit /b 1
)
rem 不带参数的 cl 只打印编译器的版本信息。
cl 2>&1 | findstr /r /c:"[0-9][0-9]*\.[0-9][0-9]*\.[0-9][0-9]*"

rem 逐个检查要编译的源文件。
set "ACTUAL_FILES="
set "FILE_COUNT=0"
set "MISSING_COUNT=0"
for %%f in (!CPP_FILES!) do (
    set /a FILE_COUNT+=1
    if exist "%%f" (
        echo [OK] %%f
        set "ACTUAL_FILES=!ACTUAL_FILES! "%%f""
    ) else (
        echo [缺失] %%f
        set /a MISSING_COUNT+=1
    )
)
if "!FILE_COUNT!"=="0" (
    echo 错误: 没有要编译的源文件
    exit /b 1
)
if not "!MISSING_COUNT!"=="0" (
    echo 错误: 缺少 !MISSING_COUNT! 个源文件
    exit /b 1
)

rem 输出文件所在的文件夹不存在时先建好。
for %%o in ("!OUTPUT_FILE!") do set "OUTPUT_DIR=%%~dpo"
if not exist "!OUTPUT_DIR!" mkdir "!OUTPUT_DIR!"

echo 正在编译 !FILE_COUNT! 个源文件...
cl %COMPILE_FLAGS% %ACTUAL_FILES% /Fe"%OUTPUT_FILE%" /link %LINK_LIBS%
set "BUILD_RESULT=!errorlevel!"
if not "!BUILD_RESULT!"=="0" (
    echo 编译失败，错误代码: !BUILD_RESULT!
    exit /b 1
)

for %%o in ("!OUTPUT_FILE!") do (
    echo 编译成功
    echo 文件大小: %%~zo 字节
    echo 完整路径: %%~fo
    echo 生成时间: %%~to
)

set "ANSWER="
set /p "ANSWER=是否运行程序? (y/n): "
if not defined ANSWER set "ANSWER=y"
if /i "!ANSWER!"=="y" "!OUTPUT_FILE!"
exit /b 0

rem 注册表里的一个版本：版本年份 %1 对应 Visual Studio 的内部版本号。
:from_registry
set "REG_VERSION="
if "%~1"=="2022" set "REG_VERSION=17.0"
if "%~1"=="2019" set "REG_VERSION=16.0"
if "%~1"=="2017" set "REG_VERSION=15.0"
if "%~1"=="2015" set "REG_VERSION=14.0"
if not defined REG_VERSION goto :eof
for %%k in ("HKLM\SOFTWARE\WOW6432Node\Microsoft\VisualStudio\SxS\VS7" "HKLM\SOFTWARE\Microsoft\VisualStudio\SxS\VS7") do (
    if not defined VS_PATH (
        for /f "skip=2 tokens=1,2,*" %%a in ('reg query %%k /v "!REG_VERSION!" 2^>nul') do (
            if "%%a"=="!REG_VERSION!" call :from_folder "%%c" %~1
        )
    )
)
goto :eof

rem 一个候选的安装文件夹 %1：里面有 vcvarsall.bat 才算找到。
:from_folder
set "CANDIDATE=%~1"
if "!CANDIDATE:~-1!"=="\" set "CANDIDATE=!CANDIDATE:~0,-1!"
if exist "!CANDIDATE!\VC\Auxiliary\Build\vcvarsall.bat" (
    set "VS_PATH=!CANDIDATE!"
    set "VS_VERSION=%~2"
)
goto :eof
