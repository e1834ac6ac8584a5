// The script side of every bound function and method: a C++ exception recorded by the binding's guard is
// thrown here, after the module's call has returned, and a script exception that passes through the module
// (one thrown by a listener the module called back) leaves the module's stack pointer where it was.
var voxcPendingError = null;

// Throws the error recorded during the call that returned `result`, releasing what the call made.
function voxcThrowPending(result) {
  const error = voxcPendingError;
  if (error === null) return;
  voxcPendingError = null;
  try {
    if (result && typeof result.delete === 'function') result.delete();
  } catch {
    // a constructor that failed made no object to release
  }
  throw error;
}

// A class's own constructor, guarded like its methods; statics, prototype and instanceof stay the class's.
function voxcGuardedClass(cls) {
  return new Proxy(cls, {
    construct(target, args, newTarget) {
      const stack = stackSave();
      let result;
      try {
        result = Reflect.construct(target, args, newTarget);
      } catch (e) {
        stackRestore(stack);
        voxcPendingError = null;
        throw e;
      }
      voxcThrowPending(result);
      return result;
    },
  });
}

function voxcGuardedFunction(fn) {
  const guarded = function (...args) {
    const stack = stackSave();
    let result;
    try {
      result = fn.apply(this, args);
    } catch (e) {
      stackRestore(stack);
      voxcPendingError = null;
      throw e;
    }
    voxcThrowPending(result);
    return result;
  };
  Object.defineProperty(guarded, 'name', { value: fn.name });
  if ('argCount' in fn) guarded.argCount = fn.argCount;
  return guarded;
}

function voxcGuardOwnFunctions(target) {
  for (const key of Object.getOwnPropertyNames(target)) {
    if (key === 'constructor' || key === 'prototype') continue;
    const descriptor = Object.getOwnPropertyDescriptor(target, key);
    if (typeof descriptor.value === 'function' && descriptor.writable) target[key] = voxcGuardedFunction(descriptor.value);
  }
}

// The bound names are the members that the module object gains while the module starts.
const voxcRuntimeNames = new Set(Object.keys(Module));
addOnPostRun(() => {
  for (const name of Object.keys(Module)) {
    if (voxcRuntimeNames.has(name)) continue;
    const value = Module[name];
    if (typeof value !== 'function') continue;
    if (value.prototype && typeof value.prototype.delete === 'function') {
      // A bound class: its methods and its static functions.
      voxcGuardOwnFunctions(value.prototype);
      voxcGuardOwnFunctions(value);
      Module[name] = voxcGuardedClass(value);
    } else if ('argCount' in value || 'overloadTable' in value) {
      Module[name] = voxcGuardedFunction(value);  // a free function
    }
  }
});
