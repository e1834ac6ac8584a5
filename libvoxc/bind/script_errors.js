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
    if (typeof descriptor.value === 'function' && descriptor.writable)
      target[key] = voxcGuardedFunction(descriptor.value);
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
      Module[name] = voxcGuardedFunction(value); // a free function
    }
  }
});

// Arguments and property values that cannot be converted to the bound type are refused before the module
// runs: an enumeration takes only its own values (a plain number or another enumeration's value is no
// LogLevel), and an integer only a finite number (or boolean) within the type's range.
const voxcIntegerRanges = {
  char: [-128, 127],
  'signed char': [-128, 127],
  'unsigned char': [0, 255],
  short: [-32768, 32767],
  'unsigned short': [0, 65535],
  int: [-2147483648, 2147483647],
  'unsigned int': [0, 4294967295],
  long: [-2147483648, 2147483647],
  'unsigned long': [0, 4294967295],
};

function voxcDescribe(value) {
  if (typeof value === 'string') return JSON.stringify(value);
  if (typeof value === 'function') return 'a function';
  if (value !== null && typeof value === 'object')
    return value.constructor && value.constructor.name ? 'a ' + value.constructor.name : 'an object';
  return String(value);
}

addOnPostRun(() => {
  for (const type of Object.values(registeredTypes)) {
    const toWire = type.toWireType;
    if (typeof toWire !== 'function') continue;
    const Enum = type.constructor;
    if (
      typeof Enum === 'function' &&
      Enum.values &&
      typeof Enum.values === 'object' &&
      !(Enum.prototype && Enum.prototype.delete)
    ) {
      type.toWireType = function (destructors, value) {
        if (!(value instanceof Enum)) throwBindingError('Cannot pass ' + voxcDescribe(value) + ' as a ' + this.name);
        return toWire.call(this, destructors, value);
      };
      continue;
    }
    const range = voxcIntegerRanges[type.name];
    if (!range) continue;
    type.toWireType = function (destructors, value) {
      if (typeof value === 'boolean') return toWire.call(this, destructors, value);
      if (typeof value !== 'number' || !Number.isFinite(value))
        throw new TypeError('Cannot convert ' + voxcDescribe(value) + ' to ' + this.name);
      if (value < range[0] || value > range[1])
        throw new TypeError(
          voxcDescribe(value) + ' is outside the range of ' + this.name + ' [' + range[0] + ', ' + range[1] + ']',
        );
      return toWire.call(this, destructors, value);
    };
  }
});
