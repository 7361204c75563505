<?php
// The real parts the service tests run against: the service as
// scripts/service runs it (nginx and PHP-FPM) on a free loopback port, and a
// throw-away PostgreSQL server made with initdb and pg_ctl.

declare(strict_types=1);

function freePort(): int
{
    $socket = stream_socket_server('tcp://127.0.0.1:0', $errno, $error);
    if ($socket === false) {
        throw new RuntimeException("no free port: $error");
    }
    $port = (int)substr(strrchr(stream_socket_get_name($socket, false), ':'), 1);
    fclose($socket);
    return $port;
}

function removeTree(string $path): void
{
    if (is_link($path) || is_file($path)) {
        unlink($path);
        return;
    }
    if (!is_dir($path)) {
        return;
    }
    foreach (scandir($path) as $entry) {
        if ($entry !== '.' && $entry !== '..') {
            removeTree("$path/$entry");
        }
    }
    rmdir($path);
}

function temporaryFolder(string $prefix): string
{
    $path = sys_get_temp_dir() . "/$prefix-" . bin2hex(random_bytes(6));
    mkdir($path, 0755);
    return $path;
}

/** Runs COMMAND (an argument list) with extra environment ENV; returns [status, output]. */
function runCommand(array $command, array $env = [], ?string $input = null): array
{
    $process = proc_open($command, [0 => ['pipe', 'r'], 1 => ['pipe', 'w'], 2 => ['redirect', 1]], $pipes, null, $env + getenv());
    if (!is_resource($process)) {
        throw new RuntimeException('cannot start ' . implode(' ', $command));
    }
    if ($input !== null) {
        fwrite($pipes[0], $input);
    }
    fclose($pipes[0]);
    $output = stream_get_contents($pipes[1]);
    fclose($pipes[1]);
    return [proc_close($process), (string)$output];
}

/** The service as scripts/service runs it: nginx and PHP-FPM on a free loopback port. */
final class ServiceProcess
{
    public readonly int $port;
    public readonly string $base;
    private $process = null;
    private int $owner;

    /** ARGS go to scripts/service besides the port and the folder (--dev for the built-in server). */
    public function __construct(private string $data, private array $env, private string $logFile, private array $args = [])
    {
        $this->owner = getmypid();
        $this->port = freePort();
        $this->base = "http://127.0.0.1:{$this->port}";
        $this->start();
    }

    public function start(): void
    {
        $script = dirname(__DIR__, 3) . '/scripts/service';
        $this->process = proc_open([$script, '--port', (string)$this->port, '--data', $this->data, ...$this->args],
            [0 => ['file', '/dev/null', 'r'], 1 => ['file', $this->logFile, 'a'], 2 => ['file', $this->logFile, 'a']],
            $pipes, null, $this->env + getenv());
        $deadline = microtime(true) + 30;
        while (@file_get_contents("{$this->base}/") === false) {
            if (microtime(true) > $deadline || !proc_get_status($this->process)['running']) {
                throw new RuntimeException("the service did not start:\n" . $this->log());
            }
            usleep(50000);
        }
    }

    /** Sends SIGNAL to scripts/service and waits until it has ended; returns its exit status. */
    public function stop(int $signal = SIGTERM): int
    {
        if ($this->process === null) {
            return 0;
        }
        $status = proc_get_status($this->process);
        if ($status['running']) {
            posix_kill($status['pid'], $signal);
        }
        $deadline = microtime(true) + 20;
        while (($status = proc_get_status($this->process))['running'] && microtime(true) < $deadline) {
            usleep(20000);
        }
        if ($status['running']) {
            posix_kill($status['pid'], SIGKILL);
        }
        proc_close($this->process);
        $this->process = null;
        return $status['running'] ? -1 : $status['exitcode'];
    }

    public function __destruct()
    {
        // Not in a forked child: the service is its parent's.
        if (getmypid() === $this->owner) {
            $this->stop();
        }
    }

    /** The processes of nginx and PHP-FPM now running for this data folder: masters and workers. */
    public function serverPids(): array
    {
        $masters = [];
        foreach (['run/nginx/nginx.pid', 'run/php-fpm.pid'] as $file) {
            $pid = (int)@file_get_contents("{$this->data}/$file");
            if ($pid > 0 && is_dir("/proc/$pid")) {
                $masters[] = $pid;
            }
        }
        $pids = $masters;
        foreach (glob('/proc/[0-9]*/stat') ?: [] as $stat) {
            $fields = explode(' ', (string)@file_get_contents($stat));
            if (isset($fields[3]) && in_array((int)$fields[3], $masters, true) && $fields[2] !== 'Z') {
                $pids[] = (int)$fields[0];
            }
        }
        return $pids;
    }

    /** The PHP-FPM workers' process ids. */
    public function fpmWorkers(): array
    {
        $master = (int)@file_get_contents("{$this->data}/run/php-fpm.pid");
        return array_values(array_filter($this->serverPids(), fn($pid) => $pid !== $master && str_contains(
            (string)@file_get_contents("/proc/$pid/cmdline"), 'php-fpm: pool')));
    }

    public function log(): string
    {
        $text = (string)@file_get_contents($this->logFile);
        foreach (['run/php-error.log', 'run/php-fpm.log', 'run/nginx/error.log'] as $file) {
            $text .= "\n--- $file\n" . @file_get_contents("{$this->data}/$file");
        }
        return $text;
    }
}

/** Resident memory in bytes (VmRSS, or VmHWM: its peak) of the processes PIDS together. */
function residentBytes(array $pids, string $field = 'VmRSS'): int
{
    $total = 0;
    foreach ($pids as $pid) {
        if (preg_match("/^$field:\s+(\d+) kB/m", (string)@file_get_contents("/proc/$pid/status"), $m)) {
            $total += (int)$m[1] * 1024;
        }
    }
    return $total;
}

/** PostgreSQL in a temporary folder on a free port, as an unprivileged user when run as root. */
final class PostgresServer
{
    public readonly int $port;
    public readonly string $password;
    private string $bin;
    private array $asUser = [];

    private int $owner;

    public function __construct(private string $folder)
    {
        $this->owner = getmypid();
        $this->bin = self::binaries();
        $this->port = freePort();
        $this->password = bin2hex(random_bytes(12));
        if (posix_geteuid() === 0) {
            // initdb and the server refuse to run as root.
            $this->asUser = ['runuser', '-u', 'nobody', '--'];
            chown($folder, 'nobody');
        }
        file_put_contents("$folder/pwfile", $this->password . "\n");
        chmod("$folder/pwfile", 0600);
        if ($this->asUser) {
            chown("$folder/pwfile", 'nobody');
        }
        $this->must([...$this->asUser, "{$this->bin}/initdb", '-D', "$folder/data", '-U', 'vnconnect',
            "--pwfile=$folder/pwfile", '-A', 'scram-sha-256', '-E', 'UTF8', '--locale=C', '--no-sync']);
        $this->must([...$this->asUser, "{$this->bin}/pg_ctl", '-D', "$folder/data", '-l', "$folder/server.log", '-w',
            '-t', '60', '-o', "-p {$this->port} -k $folder -c listen_addresses=127.0.0.1 -c fsync=off", 'start']);
    }

    public function __destruct()
    {
        if (getmypid() !== $this->owner) {
            return;
        }
        runCommand([...$this->asUser, "{$this->bin}/pg_ctl", '-D', "{$this->folder}/data", '-m', 'immediate', '-w', 'stop']);
    }

    public function dsn(): string
    {
        return "pgsql:host=127.0.0.1;port={$this->port};dbname=postgres";
    }

    private function must(array $command): void
    {
        [$status, $output] = runCommand($command);
        if ($status !== 0) {
            throw new RuntimeException(implode(' ', $command) . " failed:\n$output");
        }
    }

    /** Debian keeps initdb and pg_ctl out of PATH, in a folder per major version. */
    private static function binaries(): string
    {
        $folders = glob('/usr/lib/postgresql/*/bin', GLOB_ONLYDIR) ?: [];
        usort($folders, fn($a, $b) => version_compare(basename(dirname($b)), basename(dirname($a))));
        foreach ([...$folders, ...explode(':', (string)getenv('PATH'))] as $folder) {
            if (is_executable("$folder/initdb") && is_executable("$folder/pg_ctl")) {
                return $folder;
            }
        }
        throw new RuntimeException('PostgreSQL (initdb, pg_ctl) is not installed');
    }
}
