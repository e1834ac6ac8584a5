import { defineConfig } from 'vitest/config';

// Page logic tests live beside the code they test (frontend/**/*.test.ts).
export default defineConfig({
  test: {
    include: ['frontend/**/*.test.ts', 'frontend/**/*.test.tsx'],
    environment: 'jsdom',
    // The first render of a test file pays for loading MUI; on a busy machine that alone can take seconds.
    testTimeout: 20000,
  },
});
