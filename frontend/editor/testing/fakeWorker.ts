// A stand-in for the browser's Worker in page tests. The page talks to it as to a worker; the test plays the
// worker's side on `inside`, the other port of the same MessageChannel, so messages are cloned and delivered
// asynchronously as a worker's are.
import type { WorkerRequest, WorkerResponse } from '../compilerWorkerHandlers';

export class FakeWorker extends EventTarget {
  static made: FakeWorker[] = [];
  readonly inside: MessagePort;
  private readonly outside: MessagePort;
  terminated = false;

  constructor(
    readonly url: string | URL,
    readonly options?: WorkerOptions,
  ) {
    super();
    const channel = new MessageChannel();
    this.outside = channel.port1;
    this.inside = channel.port2;
    this.outside.onmessage = (e) => this.dispatchEvent(new MessageEvent('message', { data: e.data }));
    FakeWorker.made.push(this);
  }

  postMessage(message: unknown): void {
    if (!this.terminated) this.outside.postMessage(message);
  }

  terminate(): void {
    this.terminated = true;
    this.close();
  }

  // Answers each request with what `answer` gives; undefined sends no reply.
  serve(answer: (request: WorkerRequest) => WorkerResponse | undefined | Promise<WorkerResponse | undefined>): void {
    this.inside.onmessage = async (e: MessageEvent<WorkerRequest>) => {
      const reply = await answer(e.data);
      if (reply) this.inside.postMessage(reply);
    };
  }

  // The worker's side sends `data` as it is.
  reply(data: unknown): void {
    this.inside.postMessage(data);
  }

  fail(type: 'error' | 'messageerror', message = ''): void {
    const event = new Event(type) as Event & { message?: string };
    event.message = message;
    this.dispatchEvent(event);
  }

  close(): void {
    this.outside.close();
    this.inside.close();
  }

  static closeAll(): void {
    for (const worker of FakeWorker.made) worker.close();
    FakeWorker.made = [];
  }
}

// Lets the message ports deliver what is in flight.
export const settle = () => new Promise((resolve) => setTimeout(resolve, 5));
