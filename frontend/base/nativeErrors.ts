// The native side's error texts that the page tells apart from other failures. Each entry is named after the
// native constant that holds its text (`fileExists` is `kFileExists` of src/project/project_errors.h), and
// nativeErrors.test.ts holds the table to those headers, so a text changed on one side fails there.
export const NATIVE_ERRORS = {
  // create_file on an existing path.
  fileExists: '文件已存在',
  // create_directory on an existing path.
  directoryExists: '目录已存在',
  // read_file_content of a path that names nothing, followed by ": " and the path.
  fileMissing: '文件不存在',
} as const;

export type NativeError = keyof typeof NATIVE_ERRORS;

// Whether a rejected call's reason (the native error text) is that error.
export function isNativeError(reason: unknown, error: NativeError): boolean {
  return reason === NATIVE_ERRORS[error];
}

// Whether a rejected call's reason is that error about something: its text, ": " and what it names.
export function isNativeErrorAbout(reason: unknown, error: NativeError): boolean {
  return typeof reason === 'string' && reason.startsWith(`${NATIVE_ERRORS[error]}: `);
}
