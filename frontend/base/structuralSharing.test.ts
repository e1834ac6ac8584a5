import { expect, test } from 'vitest';
import { shareEqual } from './structuralSharing';

test('equal parts come back as the previous ones; changed parts and whatever holds them are new', () => {
  const previous = { list: [{ a: 1 }, { b: [2, 3] }], name: '甲', gone: true };
  expect(shareEqual(previous, structuredClone(previous))).toBe(previous);
  const next = { list: [{ a: 1 }, { b: [2, 4] }, { c: 5 }], name: '甲' };
  const shared = shareEqual(previous, next);
  expect(shared).toEqual(next);
  expect(shared).not.toBe(previous);
  expect(shared.list[0]).toBe(previous.list[0]);
  expect(shared.list[1]).not.toBe(previous.list[1]);
  // A member that appears, disappears or changes its kind is a change.
  const [absent, undefinedMember, array] = [{}, { a: undefined }, [1]];
  expect(shareEqual(undefinedMember, {})).not.toBe(undefinedMember);
  expect(shareEqual(absent, { a: undefined })).not.toBe(absent);
  expect(shareEqual(array, { 0: 1 })).not.toBe(array);
  expect(shareEqual(NaN, NaN)).toBeNaN();
});
