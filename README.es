Bienvenido a Gloam Manor, una casa encantada llena de minijuegos de Halloween, hecha por 3QX Solutions.

Todo en el juego se cuenta con sonido y voz. En este lector, usa las flechas arriba y abajo para ir de línea en línea, espacio para oír todo el texto, e Intro o Escape para volver al menú.

En todos los menús, las flechas arriba y abajo se mueven entre los elementos, Inicio y Fin saltan al primero y al último, Intro elige el elemento en el que estás, y Escape o la letra q vuelven atrás.

Mientras suena el logotipo, pulsa Intro, Escape o espacio para saltarlo.

El menú principal ofrece un solo juego, todos los juegos seguidos, el modo supervivencia, estas instrucciones, los créditos, los ajustes y salir.

En todo el juego, también dentro de un minijuego: Re Pág y Av Pág suben y bajan la música, F3 y F4 bajan y suben los sonidos del juego, F5 y F6 hacen la voz más lenta y más rápida. F2 repite el último mensaje, y mayúsculas+F2 va un mensaje más atrás con cada pulsación.

La ventana del juego muestra en letra grande lo que se dice. Control más y control menos agrandan y achican la letra, en tamaños del 1 al 7.

Control 0 apaga la letra grande, dejando la ventana en negro, y la vuelve a encender.

Control 9 cambia los colores de la letra grande: blanco sobre negro, negro sobre blanco, o amarillo sobre negro.

Ajustes: izquierda y derecha cambian el ajuste en el que estás, y oyes el cambio al momento: el volumen de la música y de los sonidos del juego, el volumen, la velocidad y el tono de la voz, la voz y la salida de voz, si los menús dicen la posición de cada elemento, si una letra salta al siguiente elemento que empieza por ella, si los menús se abren en el elemento que elegiste la última vez, el ajuste del ritmo, la letra grande: activada o no, su tamaño y sus colores, si el juego busca en línea juegos nuevos, y el idioma: como el escritorio, o uno de los idiomas del juego. Restablecer los valores predeterminados lo deja todo como venía. Tus ajustes se guardan para la próxima vez, en el archivo settings.json de la carpeta .local/share/3QX Solutions/Gloam Manor de tu carpeta personal.

Ajuste del ritmo: el sonido tarda un momento en llegar a tus oídos, más con algunos auriculares, así que una pulsación hecha en un pulso que oyes cae un poco después de que el juego lo tocara. Pulsa Intro en el ajuste del ritmo y marca con espacio ocho pulsos, después de cuatro golpes graves que marcan la entrada: el juego mide cuánto se retrasan tus pulsaciones, y desde entonces los juegos de ritmo como bone minstrel lo tienen en cuenta. Escape sale sin cambiar nada; izquierda y derecha mueven el ajuste de 10 en 10 milisegundos.

Un solo juego: elige una sala de la casa y después uno de los juegos de esa sala. Cada juego tiene su propio menú: jugar empieza el juego, aprender los sonidos te deja oír cada sonido del juego con su nombre, y volver regresa a la lista de juegos.

Jugar todos los juegos seguidos: la casa se recorre sala por sala. Se anuncia cada sala y se juega una vez cada juego que tengas instalado, en orden al azar dentro de cada sala.

Modo supervivencia: el mismo recorrido por la casa, pero la partida termina en cuanto pierdes un juego.

En el juego seguido y en el modo supervivencia, pulsa Fin en cualquier momento para terminar la partida. Cada partida termina con un breve resumen: cuántos juegos jugaste, ganaste y perdiste. Un juego que se detiene por un error se salta, y no cuenta como perdido.

Los minijuegos son archivos aparte. Pon el archivo de cada juego, con el nombre exacto del juego, en la carpeta extras, junto al programa gloam-manor o en la carpeta desde la que inicias el juego. Los sonidos de un juego van en una carpeta con su mismo nombre dentro de la carpeta sounds.

Cuando una sala dice que te faltan algunos de sus juegos, pulsa Intro en ese elemento para abrir la página de la tienda donde puedes conseguirlos.

En cada inicio el juego pregunta al servidor de 3QX qué salas y juegos tiene la casa. Sin conexión a la red usa la casa que guardó la última vez, o la que trae de serie.

Para jugar sin conexión, desactiva buscar juegos nuevos en línea en los ajustes: el juego no pregunta entonces a ningún servidor, y usa la casa que guardó la última vez, o la que trae de serie.

Los problemas se escriben en el archivo errors.log, en la carpeta desde la que inicias el juego. Envíalo cuando contactes con 3QX por un problema.

Cuando el juego está instalado como paquete, se inicia en la carpeta .local/share/3QX Solutions/Gloam Manor de tu carpeta personal: allí está su errors.log, y los juegos propios van en la carpeta extras de dentro. A los juegos y sonidos instalados se llega desde allí por enlaces, que el juego vuelve a crear en cada inicio.
