<?php
// Administration of the reference service: creates the database, fills the
// library and looks after accounts. Run `php service/bin/vnadmin.php help`.

declare(strict_types=1);

require dirname(__DIR__) . '/lib/autoload.php';

// The database, the library and the settings are the service's user's alone.
umask(0077);

use Vantorel\Service\{Accounts, Config, Database, Library, Seeder, Videos};

const USAGE = <<<'TEXT'
Usage: php service/bin/vnadmin.php [--data DIR] COMMAND [OPTIONS]

  init                         create or upgrade the database and data folders,
                               and the guest account
  seed [--sample DIR]          fill an empty library (sample track, two generated
                               tracks, categories, one template)
  add-category music|video NAME [--parent ID]
  add-track --mp3 FILE --artist A --title T [--map FILE.czm] [--lyrics FILE.kml]
            [--length M:SS] [--preview FILE.mp3] [--category ID]... [--description D]
            [--tags T] [--provider P]
  add-template --project DIR|FILE.cpf --music-id ID [--description D] [--tags T]
            [--provider P]
  add-user EMAIL NAME [--verified]   (the password is read from VNADMIN_PASSWORD
                               or one line of standard input)
  verify USER                  mark an account's e-mail address as confirmed
  list-users | list-videos | list-tracks | list-templates | list-categories

The data folder is --data, else $VNCONNECT_DATA, else service/data; its
config.ini (or $VNCONNECT_CONFIG) holds the settings.
TEXT;

/** Splits ARGV into positional arguments and options (--name value, repeatable; FLAGS take no value). */
function parseArguments(array $argv, array $flags): array
{
    $positional = [];
    $options = [];
    for ($i = 0; $i < count($argv); $i++) {
        $arg = $argv[$i];
        if (str_starts_with($arg, '--')) {
            $name = substr($arg, 2);
            if (in_array($name, $flags, true)) {
                $options[$name][] = true;
            } elseif ($i + 1 < count($argv)) {
                $options[$name][] = $argv[++$i];
            } else {
                throw new InvalidArgumentException("--$name needs a value");
            }
        } else {
            $positional[] = $arg;
        }
    }
    return [$positional, $options];
}

function option(array $options, string $name, ?string $default = null): ?string
{
    return isset($options[$name]) ? (string)end($options[$name]) : $default;
}

function required(array $options, string $name): string
{
    $value = option($options, $name);
    if ($value === null || $value === '') {
        throw new InvalidArgumentException("--$name is required");
    }
    return $value;
}

function table(array $rows): void
{
    if ($rows === []) {
        echo "(none)\n";
        return;
    }
    $columns = array_keys($rows[0]);
    $widths = array_map(fn($c) => max(strlen($c), ...array_map(fn($r) => strlen((string)$r[$c]), $rows)), $columns);
    $line = fn(array $cells) => rtrim(implode('  ', array_map(fn($c, $w) => str_pad((string)$c, $w), $cells, $widths))) . "\n";
    echo $line($columns);
    foreach ($rows as $row) {
        echo $line(array_values($row));
    }
}

function main(array $argv): int
{
    [$args, $options] = parseArguments(array_slice($argv, 1), ['verified', 'help']);
    $command = array_shift($args) ?? 'help';
    if ($command === 'help' || isset($options['help'])) {
        echo USAGE, "\n";
        return 0;
    }
    $config = Config::load(option($options, 'data'));
    if ($command === 'init' && !is_dir($config->dataDir) && !mkdir($config->dataDir, 0700, true)) {
        throw new RuntimeException("cannot create {$config->dataDir}");
    }
    $db = new Database($config);
    if ($command === 'init') {
        $db->migrate();
        // Earlier versions left these readable by everyone.
        chmod($config->dataDir, 0700);
        if (is_file($config->path('vnconnect.sqlite'))) {
            chmod($config->path('vnconnect.sqlite'), 0600);
        }
        (new Library($db, $config))->prepareFolders();
        (new Accounts($db, $config))->ensureGuest();
        echo "database ready (schema version ", Database::SCHEMA_VERSION, ") in {$config->dataDir}\n";
        return 0;
    }
    $db->requireCurrent();
    $library = new Library($db, $config);
    switch ($command) {
        case 'seed':
            $sample = option($options, 'sample', dirname(__DIR__, 2) . '/resources/sample');
            $seeded = (new Seeder($db, $library, $sample))->seed(fn($text) => print("seed: $text\n"));
            echo $seeded ? "library seeded\n" : "the library already holds tracks; nothing seeded\n";
            return 0;
        case 'add-category':
            if (count($args) !== 2) {
                throw new InvalidArgumentException('add-category music|video NAME [--parent ID]');
            }
            $parent = option($options, 'parent');
            echo $library->addCategory($args[0], $args[1], $parent === null ? null : (int)$parent), "\n";
            return 0;
        case 'add-track':
            echo $library->addTrack([
                'mp3' => required($options, 'mp3'), 'artist' => required($options, 'artist'),
                'songname' => required($options, 'title'), 'map' => option($options, 'map', ''),
                'lyrics' => option($options, 'lyrics', ''), 'length' => option($options, 'length', ''),
                'preview' => option($options, 'preview', ''), 'categories' => $options['category'] ?? [],
                'description' => option($options, 'description', ''), 'tags' => option($options, 'tags', ''),
                'provider' => option($options, 'provider', ''),
            ]), "\n";
            return 0;
        case 'add-template':
            echo $library->addTemplate(required($options, 'project'), (int)required($options, 'music-id'), [
                'description' => option($options, 'description', ''), 'tags' => option($options, 'tags', ''),
                'provider' => option($options, 'provider', ''),
            ]), "\n";
            return 0;
        case 'add-user':
            if (count($args) !== 2) {
                throw new InvalidArgumentException('add-user EMAIL NAME [--verified]');
            }
            $password = getenv('VNADMIN_PASSWORD');
            if ($password === false) {
                $password = rtrim((string)fgets(STDIN), "\r\n");
            }
            echo (new Accounts($db, $config))->register($args[0], $args[1], $password, isset($options['verified'])), "\n";
            return 0;
        case 'verify':
            if (count($args) !== 1) {
                throw new InvalidArgumentException('verify USER');
            }
            if (!(new Accounts($db, $config))->verify($args[0])) {
                throw new InvalidArgumentException("no account \"{$args[0]}\"");
            }
            echo "verified {$args[0]}\n";
            return 0;
        case 'list-users':
            table((new Accounts($db, $config))->list());
            return 0;
        case 'list-videos':
            table((new Videos($db, $config, ''))->list());
            return 0;
        case 'list-tracks':
            table($db->all('SELECT id, artist, songname, songlength, date_added FROM tracks ORDER BY id'));
            return 0;
        case 'list-templates':
            table($db->all('SELECT p.id, p.music_id, t.songname, p.description FROM templates p JOIN tracks t ON t.id = p.music_id ORDER BY p.id'));
            return 0;
        case 'list-categories':
            table($db->all('SELECT id, kind, parent_id, name FROM categories ORDER BY kind, id'));
            return 0;
    }
    throw new InvalidArgumentException("unknown command \"$command\" (see help)");
}

try {
    exit(main($argv));
} catch (Vantorel\Service\ClientFault | InvalidArgumentException $e) {
    fwrite(STDERR, "vnadmin: {$e->getMessage()}\n");
    exit(2);
} catch (Throwable $e) {
    fwrite(STDERR, "vnadmin: {$e->getMessage()}\n");
    exit(1);
}
