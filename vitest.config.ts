import { defineConfig } from 'vitest/config';

// Page logic tests live beside the code they test (frontend/**/*.test.ts).
export default defineConfig({
  test: {
    include: ['frontend/**/*.test.ts', 'frontend/**/*.test.tsx'],
    environment: 'jsdom',
    // The first render of a test file pays for loading MUI; on a busy machine that alone can take seconds, and a
    // file that renders in its `beforeEach` pays it there.
    testTimeout: 20000,
    hookTimeout: 20000,
  },
});
