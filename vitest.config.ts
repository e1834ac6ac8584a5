import { defineConfig } from 'vitest/config';

// Page logic tests live beside the code they test (frontend/**/*.test.ts).
export default defineConfig({
  test: {
    include: ['frontend/**/*.test.ts', 'frontend/**/*.test.tsx'],
    environment: 'jsdom',
  },
});
